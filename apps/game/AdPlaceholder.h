#pragma once
// AdPlaceholder: what the window shows while the program's ad stand-in (Sdk::LocalAdMediation)
// has an advertisement up: a full-screen placeholder for a rewarded or interstitial ad (it also
// takes the taps meant for the screen below) and a strip along the bottom for the banner, as tall
// as the space the banner layout leaves it. The component watches the stand-in after each frame's
// game logic and switches its two parts on and off; with another SDK installed it shows nothing.

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Text.h"

class AdPlaceholder : public Corvel::Component {
public:
    static constexpr int SORTING_ORDER = 1000;  // over every screen of the game
    static constexpr float BANNER_HEIGHT = 130;  // canvas units of the 1080 x 1920 reference

    Corvel::Ref<Corvel::GameObject> fullScreen;
    Corvel::Ref<Corvel::Text> formatLabel;
    Corvel::Ref<Corvel::GameObject> banner;

    // The overlay's canvas with both parts hidden.
    static AdPlaceholder& Build(Corvel::Engine& engine);

protected:
    void LateUpdate() override;
};
