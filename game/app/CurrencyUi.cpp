/*
 * Turns each count message into a running number on up to two labels. The message handler picks
 * the start number and calls CountChange for each label; the tween started there moves
 * tweenedValue, Update copies that value to the labels while updating is set, and the completion
 * writes the exact final text. tweenedValue, updating and _tweenerCore are shared by both labels.
 */
#include "game/app/CurrencyUi.h"

#include "game/app/EventController.h"
#include "platform/ui/Popup.h"

#include <charconv>
#include <string>

using Corvel::Tween;

namespace {

// The whole label text as a decimal integer; 0 when it is anything else.
int ParsedOrZero(const std::string& text) {
    // from_chars does not throw and stops at the first character that does not fit, so "12 coins"
    // gives 0 through the end check; empty text and a number too large for int give 0 through the
    // error.
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace

void CurrencyUi::OnEnable() {
    EventController::AddListener(EventMessage::OnCurrencyCountChanged,
                                 EventListener<int>::Bind<&CurrencyUi::OnCurrencyCountChanged>(*this), false);
    // May find nothing; the level handlers test it before use.
    canvas = GetComponent<Corvel::Canvas>();
}

void CurrencyUi::Update() {
    if (updating) ShowTweenedValue();
}

void CurrencyUi::ShowTweenedValue() {
    const std::string shown = std::to_string(tweenedValue);
    if (_text) _text->SetText(shown);
    if (_text1) _text1->SetText(shown);
}

void CurrencyUi::OnCurrencyCountChanged(int updatedCount) {
    if (_priceObject) _priceObject->SetActive(updatedCount >= 1);
    // Reads the price object's state just set above, so the order matters. With no price object
    // the ad object shows at every count.
    if (_adObject) _adObject->SetActive(!(_priceObject && _priceObject->ActiveSelf()));
    if (_tweenerCore) _tweenerCore->Kill();
    // Read once, before either count starts, so both labels leave from the same number.
    const int start = _text ? ParsedOrZero(_text->GetText()) : 0;
    if (_text) CountChange(start, updatedCount, COUNT_SECONDS, *_text);
    if (_text1) CountChange(start, updatedCount, COUNT_SECONDS, *_text1);
}

void CurrencyUi::CountChange(int start, int end, double duration, Corvel::Text& label) {
    // Set at once, so an Update before the tween's first step shows the start and not a leftover
    // value.
    tweenedValue = start;
    updating = true;
    // The completion runs later, when the label may be gone; the Ref can be tested then, a plain
    // reference could not.
    Corvel::Ref<Corvel::Text> target(label);
    _tweenerCore = Tween::Int(start, end, duration, [this](int value) { tweenedValue = value; })
                       ->SetEase(Corvel::Ease::InOutCubic)
                       ->SetLink(*this)
                       ->OnComplete([this, target, end] {
                           // Cleared along with the final text, so the next Update does not write
                           // over it.
                           updating = false;
                           if (target) target->SetText(std::to_string(end));
                       });
    auto& object = label.gameObject();
    Corvel::Ref<Corvel::GameObject> pulsed(object);
    // Only x and y pulse. They return to 1, whatever they were before, while z keeps the value
    // read here.
    const float z = object.transform().localScale.z;
    Tween::Scale(object, {PULSE_SCALE, PULSE_SCALE, z}, PULSE_SECONDS)
        ->SetEase(Corvel::Ease::InCubic)
        ->OnComplete([pulsed, z] {
            // Started from the first half's completion, so the two halves run one after the other
            // and take 0.6 s together.
            if (pulsed) Tween::Scale(*pulsed, {1, 1, z}, PULSE_SECONDS)->SetEase(Corvel::Ease::InCubic);
        });
}

void CurrencyUi::OnLevelStarted() {
    // The popup is optional, and is looked up at each call, so one added later is found too.
    if (auto* view = GetComponent<Corvel::Popup>()) view->Show(false);
    if (canvas) canvas->SetEnabled(false);
}

void CurrencyUi::OnLevelCompleted() {
    if (canvas) canvas->SetEnabled(true);
}
