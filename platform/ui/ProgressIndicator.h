#pragma once
// ProgressIndicator: a loading bar or spinner. `Value` (0..1) is the progress shown; when a fill
// image is set its fillAmount follows it.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Image.h"

namespace Corvel {

class ProgressIndicator : public Component {
public:
    Ref<Image> fill;

    float Value() const { return value_; }
    void SetValue(float value);

private:
    float value_ = 0;
};

}  // namespace Corvel
