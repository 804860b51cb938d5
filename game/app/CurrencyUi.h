#pragma once
// CurrencyUi: the coin counter on screen. It follows OnCurrencyCountChanged on the bus and counts
// the number shown on its two labels up or down to the new count over 0.5 s (in-out cubic), with
// a pulse of each label's scale to 1.3 and back (0.3 s each way, in-cubic). The price object
// shows while the count is 1 or more, the ad object otherwise.
//
// The listener is registered at enable and stays registered after a disable, so a hidden counter
// still follows the count. A change during a count kills only the last started count tween and
// starts again from the number the first label shows (0 when it shows no number).
// OnLevelStarted and OnLevelCompleted are bound to the level's events by the scene.
// Main thread only.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/Tween.h"

class CurrencyUi : public Corvel::Component {
public:
    static constexpr double COUNT_SECONDS = 0.5;
    static constexpr double PULSE_SECONDS = 0.3;  // each way
    static constexpr float PULSE_SCALE = 1.3f;

    // Set by the scene.
    Corvel::Ref<Corvel::Text> _text;
    Corvel::Ref<Corvel::Text> _text1;
    Corvel::Ref<Corvel::GameObject> _adObject;
    Corvel::Ref<Corvel::GameObject> _priceObject;

    bool updating = false;
    int tweenedValue = 0;
    Corvel::Ref<Corvel::Canvas> canvas;
    Corvel::TweenPtr _tweenerCore;

    void OnCurrencyCountChanged(int updatedCount);
    void OnLevelStarted();
    void OnLevelCompleted();

protected:
    void OnEnable() override;
    void Update() override;

private:
    void CountChange(int start, int end, double duration, Corvel::Text& label);
    void ShowTweenedValue();
};
