#pragma once
// ATTInit: the tracking-consent gate. Advertisements, attribution, the backend connection and the
// first level wait (polling once per frame) for Ready. No consent prompt is shown: the gate opens
// as soon as it is created and stays open for the run; a consent popup the scene gives it is
// hidden (or, when inactive, destroyed).

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"

#include <string>
#include <vector>

class ATTInit : public Corvel::Component {
public:
    static inline bool Ready = false;
    Corvel::Ref<Corvel::Popup> popup;

    void SetReady();

protected:
    void Awake() override;
};

// The consent popup's layout: its button, set on the scene object.
class PopupATT : public Corvel::Component {
public:
    Corvel::Ref<Corvel::Button> button;
};

// A consent text per language code; nothing in the game reads them.
struct ATTLocalization {
    std::string Code;
    std::string LocalizedText;
};
