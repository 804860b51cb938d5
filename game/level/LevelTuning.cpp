/*
 * Answers each feature switch from one of two places: an installed source, which wins whenever it
 * is non-empty, or TestLogic. On and off switches and numbers have separate sources, so replacing
 * one leaves the other on TestLogic. Nothing is cached, so a new source or a changed setting shows
 * at the next call.
 */
#include "game/level/LevelTuning.h"

#include "game/app/TestLogic.h"

#include <utility>

namespace LevelTuning {

namespace {
// The static local is built on first use, so a switch read during another file's static
// initialisation still finds a constructed, empty source.
Source& CurrentSource() {
    static Source source;
    return source;
}
NumberSource& CurrentNumberSource() {
    static NumberSource source;
    return source;
}

// An instance getter of TestLogic: the default without a TestLogic in the scene.
template <class Getter>
bool Read(std::string_view key, bool defaultValue, Getter getter) {
    // An empty source converts to false and falls through. The source also receives the default,
    // so it can return it for keys it does not know.
    if (const Source& s = CurrentSource()) return s(key, defaultValue);
    const TestLogic* logic = TestLogic::Instance();
    return logic ? (logic->*getter)() : defaultValue;
}

// A static getter of TestLogic (it reads the remote configuration, which holds the defaults).
bool ReadStatic(std::string_view key, bool defaultValue, bool (*getter)()) {
    // The default passed here reaches only a source; without one, the getter's own result is
    // returned even if it differs.
    if (const Source& s = CurrentSource()) return s(key, defaultValue);
    return getter();
}

// Works as ReadStatic does, but looks at the number source, so a source for the on and off
// switches has no effect here.
int ReadNumber(std::string_view key, int defaultValue, int (*getter)()) {
    if (const NumberSource& s = CurrentNumberSource()) return s(key, defaultValue);
    return getter();
}
}  // namespace

bool PictureZoom() { return Read("picture_zoom", false, &TestLogic::GetPictureZoom); }
bool FoundZoneMissclick() { return Read("found_zone_missclick", false, &TestLogic::GetFoundZoneMissclick); }

bool TutorialState() { return Read("tutorial_state", true, &TestLogic::GetTutorialState); }
bool TutorialCoin() { return ReadStatic("ab_tutorial_v2", false, &TestLogic::GetTutorialCoinEnabled); }
bool TutorialHintPriceIcon() {
    return ReadStatic("ab_tutorial_icon", true, &TestLogic::GetTutorialHintPriceIconEnabled);
}
bool InstantShowAd() { return Read("instant_ad_show", false, &TestLogic::GetInstantShowAd); }
bool HintArrow() { return ReadStatic("hint_arrow", false, &TestLogic::GetHintButtonArrowEnabled); }
bool HintLight() { return ReadStatic("hint_light", false, &TestLogic::GetHintButtonGlowEnabled); }
bool ShowSkipBt() { return Read("show_skip_bt", true, &TestLogic::GetShowSkipBt); }
bool ShowSkipBt60() { return Read("show_skip_bt60", false, &TestLogic::GetShowSkipBt60); }
bool SkipBtParticipant() { return Read("skip_bt_participant", false, &TestLogic::GetSkipBtParticipant); }
bool TimeIsUpPurchaseBt() { return Read("show_time_is_up_purchase_bt", false, &TestLogic::GetTtimeIsUpPurchaseBt); }
bool VipSubscription() { return Read("vip_subscription", false, &TestLogic::GetVipSubscriptionAvailable); }
bool Leaderboard() { return ReadStatic("abLeaderboard", false, &TestLogic::GetLeaderboardEnabled); }
bool ChampTour() { return ReadStatic("abChampTour", true, &TestLogic::GetChampionshipEnabled); }
bool WinnerChest() { return ReadStatic("winner_chest_enabled", false, &TestLogic::GetWinnerChestEnabled); }
bool Wheel() { return ReadStatic("wheel_enabled", false, &TestLogic::GetWheelEnabled); }
bool Offers() { return ReadStatic("offers_enabled", false, &TestLogic::GetOffersEnabled); }
// Written out because InTestMode is a data member, not a getter that Read could call. Without a
// TestLogic the result is false.
bool TestMode() {
    if (const Source& s = CurrentSource()) return s("test_mode", false);
    const TestLogic* logic = TestLogic::Instance();
    return logic && logic->InTestMode;
}
int HintTimeout() { return ReadNumber("hint_timeout", 0, &TestLogic::GetHintButtonTimeout); }
int HintWidth() { return ReadNumber("hint_width", 0, &TestLogic::GetHintButtonWidth); }
int HintColor() { return ReadNumber("hint_color", 0, &TestLogic::GetHintButtonColor); }

// Installing an empty source hands the switches back to TestLogic. The source stays for the whole
// process until replaced, so whatever it captures must live as long.
void SetSource(Source source) { CurrentSource() = std::move(source); }
void SetNumberSource(NumberSource source) { CurrentNumberSource() = std::move(source); }

}  // namespace LevelTuning
