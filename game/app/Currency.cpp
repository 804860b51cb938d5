/*
 * Holds one integer count and carries every accepted change of it outwards. Add, AddGhostly and
 * Remove first pass Refused, then report to a receiver in Targets(), then meet in Change; Set
 * skips the check and the report. Both routes end in ApplyValue, which reads _count afresh, so if
 * a bus listener changes the count during the announcement, the outer call stores and sends the
 * newest value too.
 */
#include "game/app/Currency.h"

#include "game/app/EventController.h"
#include "game/app/PlayerPrefsHelper.h"
#include "game/app/TestLogic.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/EngineLog.h"
#include "platform/sdk/ProductAnalytics.h"

#include <algorithm>
#include <limits>

// Built on first use and shared by the whole process, so an owner can fill its entry before a
// wallet exists.
Currency::Receivers& Currency::Targets() {
    static Receivers receivers;
    return receivers;
}

// Near the top, 2147483646 + 5 is 2147483651 in 64 bits and is held to 2147483647.
int Currency::SaturatedSum(int count, std::int64_t delta) {
    const std::int64_t sum = static_cast<std::int64_t>(count) + delta;
    return static_cast<int>(std::clamp<std::int64_t>(sum, std::numeric_limits<int>::min(),
                                                      std::numeric_limits<int>::max()));
}

void Currency::Start() {
    gameObject().KeepAcrossScenes();
    // Read before Set, because Set writes the preference back: with the cheat on, the stored count
    // is replaced for good.
    const int stored = Corvel::Engine::Current().Prefs().GetInt(CURRENCY_COUNT_KEY, 0);
    const TestLogic* logic = TestLogic::Instance();
    Set(logic && logic->MoneyCheat ? MONEY_CHEAT_COUNT : stored);
    // Set has announced the count already; this second message comes after the store and the push.
    EventController::Invoke(EventMessage::OnCurrencyCountChanged, _count);
}

// Takes any value, negative ones included, and reports nothing to the increase and decrease
// receivers.
void Currency::Set(int value) {
    _count = value;
    EventController::Invoke(EventMessage::OnCurrencyCountChanged, _count);
    ApplyValue();
}

// True means the caller must stop before any effect. Zero passes, so Add(0) still reports,
// announces and stores.
bool Currency::Refused(int value, const char* operation, const std::string& location) const {
    if (value >= 0) return false;
    Corvel::EngineLog::Error(std::string("Currency: ") + operation + " of a negative amount " + std::to_string(value) +
                             " at \"" + location + "\" refused; the count stays " + std::to_string(_count));
    return true;
}

void Currency::Add(int value, const std::string& location) {
    if (Refused(value, "Add", location)) return;
    // Runs before the change, so a receiver that reads Count() sees the old count, and it gets the
    // amount asked for even when the sum saturates.
    if (Targets().CastCurrencyIncreased) Targets().CastCurrencyIncreased(location, value);
    Change(value, true);
}

void Currency::AddGhostly(int value, const std::string& location) {
    if (Refused(value, "AddGhostly", location)) return;
    if (Targets().CastCurrencyIncreased) Targets().CastCurrencyIncreased(location, value);
    Change(value, false);
}

void Currency::Remove(int value, const std::string& location) {
    if (Refused(value, "Remove", location)) return;
    if (Targets().CastCurrencyDecreased) Targets().CastCurrencyDecreased(location, value);
    // Nothing stops at zero here: 10 less 16 leaves -6.
    Change(-static_cast<std::int64_t>(value), true);
}

void Currency::Change(std::int64_t delta, bool announce) {
    _count = SaturatedSum(_count, delta);
    if (announce) EventController::Invoke(EventMessage::OnCurrencyCountChanged, _count);
    ApplyValue();
}

// Repeats the announcement for listeners that need the present count, without storing or pushing
// it.
void Currency::UpdateUi() { EventController::Invoke(EventMessage::OnCurrencyCountChanged, _count); }

void Currency::ApplyValue() {
    // Stored first, so that a push receiver which reads the preference finds the new count there.
    StoreCount();
    if (Targets().PushData) Targets().PushData(MONEY_ATTRIBUTE, _count);
    Corvel::Sdk::ProductAnalytics::Shared()->SetUserPropertyInt(COINS_PROPERTY, _count);
}

void Currency::StoreCount() {
    if (auto* writer = PlayerPrefsHelper::Instance()) writer->SetInt(CURRENCY_COUNT_KEY, _count);
    else Corvel::Engine::Current().Prefs().SetInt(CURRENCY_COUNT_KEY, _count);  // no writer in this scene
}
