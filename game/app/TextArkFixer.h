#pragma once
// TextArkFixer: bends a curved label to fit its text: half a second of real time after start, the
// arc becomes DEGREES_PER_WIDTH times the text's rendered width, at most MAX_ARC_DEGREES.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/CurvedText.h"
#include "platform/ui/Text.h"

class TextArkFixer : public Corvel::Component {
public:
    static constexpr float DEGREES_PER_WIDTH = 0.0475f;
    static constexpr float MAX_ARC_DEGREES = 26.7f;
    static constexpr double DELAY_SECONDS = 0.5;  // real time

    Corvel::Ref<Corvel::Text> text;
    Corvel::Ref<Corvel::CurvedText> curvedText;

protected:
    void Start() override;

private:
    Corvel::Routine FixArc();
};
