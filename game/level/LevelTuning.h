#pragma once
// The A/B switches and tuning values the level's components read, each with its default:
// TestLogic's getters when a TestLogic is in the scene (the remote configuration for the static
// ones), else the default. SetSource / SetNumberSource replace where the values come from (a
// test's table of switches, where ShowSkipBt reads "show_skip_bt" and TestMode "test_mode");
// nullptr goes back to TestLogic.

#include <functional>
#include <string_view>

namespace LevelTuning {

// "picture_zoom": pinch zoom on the pictures (default false).
bool PictureZoom();
// "found_zone_missclick": a tap inside an already found zone counts as a miss (default false).
bool FoundZoneMissclick();

// ---- the level session's switches (remote key, default)
bool TutorialState();           // "tutorial_state", true
bool TutorialCoin();            // "ab_tutorial_v2", false
bool TutorialHintPriceIcon();   // "ab_tutorial_icon", true
bool InstantShowAd();           // "instant_ad_show", false
bool HintArrow();               // "hint_arrow", false
bool HintLight();               // "hint_light", false
bool ShowSkipBt();              // no key, true
bool ShowSkipBt60();            // "show_skip_bt60", false
bool SkipBtParticipant();       // "skip_bt_participant", false
bool TimeIsUpPurchaseBt();      // "show_time_is_up_purchase_bt", false
bool VipSubscription();         // "vip_subscription", false
bool Leaderboard();             // "abLeaderboard", false
bool ChampTour();               // "abChampTour", true
bool WinnerChest();             // "winner_chest_enabled", false
bool Wheel();                   // "wheel_enabled", false
bool Offers();                  // "offers_enabled", false
bool TestMode();                // TestLogic::InTestMode, false without a TestLogic
int HintTimeout();              // "hint_timeout" seconds, 0
int HintWidth();                // "hint_width", 0
int HintColor();                // "hint_color", 0

using Source = std::function<bool(std::string_view key, bool defaultValue)>;
void SetSource(Source source);
using NumberSource = std::function<int(std::string_view key, int defaultValue)>;
void SetNumberSource(NumberSource source);

}  // namespace LevelTuning
