#pragma once
// LocalizableText: a label that shows one localised string (LocaleManager::GetString of `value`)
// with up to three substitutes: every "XXX", "YYY" and "ZZZ" is replaced by addDataX, addDataY and
// addDataZ (an unset substitute removes its placeholder). The labels are filled at start and at
// each UpdateValue; with no label set, the Text on the component's own object is used. Live
// instances are registered in creation order for UpdateAll. Main thread only.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

class LocalizableText : public Corvel::Component {
public:
    Corvel::Ref<Corvel::Text> textfield;  // plain label
    Corvel::Ref<Corvel::Text> textmesh;   // rich label
    std::string value;                    // the localisation key
    std::string addDataX;
    std::string addDataY;
    std::string addDataZ;

    // Trims the key (keeping it trimmed), looks it up, substitutes and sets the labels' text.
    void UpdateValue();
    // UpdateValue of every live instance, in registration order.
    static void UpdateAll();
    static const std::vector<LocalizableText*>& Instances();

protected:
    void Start() override;
    void OnDestroy() override;

private:
    std::string Compose();
};
