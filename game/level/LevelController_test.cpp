// The level controller: start, countdown, finds and misses, the start popups.
#include "game/level/LevelController.h"

#include "game/level/testing/LevelSessionScene.h"
#include "platform/engine/Device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace Corvel;
using Corvel::Testing::LevelSessionTest;

// Up to five zones share 120 s; the larger levels tested add 30 s for each zone beyond five, so 7
// zones give 120 + 2 * 30 = 180 and 9 give 240.
TEST(LevelControllerRules, TimeLimitsByZoneCount) {
    const struct {
        int zones;
        float seconds;
        const char* shown;
    } cases[] = {{3, 120, "2:00"}, {5, 120, "2:00"}, {6, 150, "2:30"}, {7, 180, "3:00"}, {9, 240, "4:00"}};
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(LevelController::TimeLimit(c.zones), c.seconds) << c.zones;
        EXPECT_EQ(LevelController::TimeToString(c.seconds), c.shown) << c.zones;
    }
}

// Seconds are cut, not rounded, and padded to two digits while minutes are not: 125 is 2 * 60 + 5
// and reads 2:05. Negative values and NaN both read 0:00, so a penalty below zero cannot spoil the
// label.
TEST(LevelControllerRules, TimeToStringTruncatesAndNeverShowsANegativeTime) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {{0, "0:00"},     {59.9f, "0:59"}, {60, "1:00"},  {125, "2:05"},  {605, "10:05"}, {600, "10:00"},
                 {9.99f, "0:09"}, {10, "0:10"},    {-1, "0:00"},  {-0.5f, "0:00"}, {-30, "0:00"},
                 {std::numeric_limits<float>::quiet_NaN(), "0:00"}};
    for (const auto& c : cases) EXPECT_EQ(LevelController::TimeToString(c.seconds), c.text) << c.seconds;
}

// An exact half goes to the even neighbour, so 2.5 gives 2 and 3.5 gives 4, also below zero, where
// -1.5 gives -2. Other values go to the nearest integer, as 2.49 and 2.51 show.
TEST(LevelControllerRules, RoundingHalvesGoToTheEvenNeighbour) {
    const struct {
        double value;
        int rounded;
    } cases[] = {{0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {37.5, 38}, {12.5, 12}, {2.49, 2}, {2.51, 3}, {-0.5, 0}, {-1.5, -2}};
    for (const auto& c : cases) EXPECT_EQ(LevelController::RoundHalfToEven(c.value), c.rounded) << c.value;
}

// Starts twice on one controller, so the second start must also undo the layout choice of the
// first.
TEST_F(LevelSessionTest, StartSetsTheClockTheLayoutAndTheCounters) {
    Start(Squares(7));
    EXPECT_TRUE(controller->InLevel());
    EXPECT_EQ(TimeLabel(), "3:00");
    // One record is prepared per zone, before a find is made.
    EXPECT_EQ(controller->levelProcess.levelProcessInfo.size(), 7u);
    // A 7-zone level: layout [1] with exactly 7 slots; the 5-zone layout is off.
    EXPECT_FALSE(controller->containers[0]->ActiveSelf());
    EXPECT_EQ(controller->Container(), controller->containers[1].Get());
    // Counts the slots that are switched on, since a layout can hold more slots than the level has
    // zones.
    int visible = 0;
    for (auto* slot : controller->Container()->Children()) visible += slot->ActiveSelf() ? 1 : 0;
    EXPECT_EQ(visible, 7);
    EXPECT_EQ(world_.device().TargetFrameRate(), 60);
    EXPECT_EQ(world_.device().SleepTimeout(), Device::kNeverSleep);
    ASSERT_FALSE(Attribution().empty());
    EXPECT_EQ(Attribution().front(), "attribution.trackEvent(\"lvst8x\", \"level_id=3; hash_id=; in_game_time=0\")");
    EXPECT_EQ(world_.log().Count("addUserProperty gamesPlayed += 1"), 1u);

    // Going from 7 zones to 5 must switch the first layout on and the second one off again.
    Start(Squares(5));
    EXPECT_EQ(controller->Container(), controller->containers[0].Get());
    EXPECT_FALSE(controller->containers[1]->ActiveSelf());
}

TEST_F(LevelSessionTest, CountdownRunsOnGameTimeAndTurnsRedAtThirtySeconds) {
    Start(Squares(5));
    // 120 - 9.9 leaves 110.1 s, which is cut to 1:50.
    world_.Advance(9.9);
    EXPECT_EQ(TimeLabel(), "1:50");
    world_.engine().SetTimeScale(0);  // an advertisement holds game time
    world_.Advance(5.0);
    EXPECT_EQ(TimeLabel(), "1:50");
    world_.engine().SetTimeScale(1);

    // The frame about to run takes one step off the clock before the colour is judged, so the step
    // is added beforehand to land on 30.01 s, just above the limit.
    controller->timeRemaining = 30.01f + static_cast<float>(world_.FrameStep().count());
    world_.RunFrame();
    EXPECT_EQ(controller->timeText->color.g, 1) << "white at 30.01 s";
    // The same set-up landing on 30 s itself: the limit belongs to the red side.
    controller->timeRemaining = 30.0f + static_cast<float>(world_.FrameStep().count());
    world_.RunFrame();
    EXPECT_LT(controller->timeText->color.g, 0.5f) << "red at 30 s";
}

// The flag is set by hand after the start. It must hold both clocks, the one counting down and the
// one counting up from the start.
TEST_F(LevelSessionTest, ACountdownHeldByTheTutorialDoesNotMove) {
    Start(Squares(5));
    tutorial->inTutorial = true;
    world_.Advance(5.0);
    EXPECT_EQ(TimeLabel(), "2:00");
    EXPECT_FLOAT_EQ(controller->timeFromStart, 0);
}

// The tutorial starts on the first level only, until it is done; its switch off marks it done at
// once; its coin switch tops an empty wallet up to the hint's price.
TEST_F(LevelSessionTest, TheFirstLevelStartsTheTutorialUntilItIsDone) {
    // The last three fields are expectations: whether a tap step appears, and the stored tutorial
    // mark and coin count after the start. A started tutorial leaves the mark at 0, since starting
    // is not finishing.
    struct Case {
        const char* name;
        int visualLevel, tutorialPref;
        bool state, coin;
        bool started;
        int prefAfter, coinsAfter;
    } cases[] = {
        {"first level", 0, 0, true, false, true, 0, 0},
        {"switched off", 0, 0, false, false, false, 1, 0},
        {"already done", 0, 1, true, false, false, 1, 0},
        {"second level", 1, 0, true, false, false, 0, 0},
        {"with a coin for its hint", 0, 0, true, true, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Preference, switches and wallet are set before the start, which reads them. The wallet
        // is emptied and the old tap steps are cleared so that one case cannot leak into the next.
        world_.prefs().SetInt(LevelController::TUTORIAL_KEY, c.tutorialPref);
        switches["tutorial_state"] = c.state;
        switches["ab_tutorial_v2"] = c.coin;
        Wallet().Set(0);
        tutorial->tapSteps.clear();
        Start(Squares(5), c.visualLevel);
        EXPECT_EQ(tutorial->tapSteps.size(), c.started ? 1u : 0u);
        if (c.started) {
            EXPECT_EQ(tutorial->tapSteps[0].first, 0);
        }
        EXPECT_EQ(world_.prefs().GetInt(LevelController::TUTORIAL_KEY, 0), c.prefAfter);
        EXPECT_EQ(Wallet().Count(), c.coinsAfter);
    }
}

// The tap step's place: zone 0's box centre on picture 1, in the play screen's units, through the
// picture's offset and the view's scale between them.
TEST_F(LevelSessionTest, TheTapStepIsPlacedOverTheFirstZoneInThePlayScreensUnits) {
    GameObject& screen = *controller->levelView;
    screen.AddComponent<RectTransform>();
    // The screen gets an offset and a scale of its own to prove that they do not enter the result:
    // the place is expected in the screen's local units, so 100, 50 and 0.5 appear in no expected
    // value.
    screen.transform().localPosition = {100, 50, 0};
    screen.transform().localScale = {0.5f, 0.5f, 1};
    auto& view = GameObject::Create("PictureView", &screen);
    view.AddComponent<RectTransform>();
    view.transform().localPosition = {0, -30, 0};
    // The view's scale applies to the picture's offset as well as to the point inside the picture;
    // its own offset of -30 is added after scaling.
    view.transform().localScale = {1.2f, 1.2f, 1};
    auto& picture = GameObject::Create("Picture1", &view);
    controller->pic1 = &picture.AddComponent<RectTransform>();
    picture.transform().localPosition = {0, 275, 0};
    world_.prefs().SetInt(LevelController::TUTORIAL_KEY, 0);

    Start(Squares(5), 0);  // zone 0's box: (40, 80), 40 x 40, in the file (y down)
    ASSERT_EQ(tutorial->tapSteps.size(), 1u);
    // In the picture: (60 - 400, 250 - 100); in the view: + (0, 275); in the screen: x 1.2, - 30.
    const Vector2 pos = tutorial->tapSteps[0].second;
    // The box centre is (60, 100) in the file. Across: 60 - 400 = -340, times 1.2 is -408. Up,
    // with y turned over: 250 - 100 = 150, plus 275 is 425, times 1.2 is 510, less 30 is 480.
    EXPECT_NEAR(pos.x, -340 * 1.2f, 0.01);
    EXPECT_NEAR(pos.y, (150 + 275) * 1.2f - 30, 0.01);
}

// The first miss takes 120 s to 90. The second takes 20 s to -10, which stays negative until the
// next frame sets it to 0 and ends the time.
TEST_F(LevelSessionTest, AMissCostsThirtySecondsAndBelowZeroOpensOneTimeOut) {
    Start(Squares(5));
    Send("OnMissClick");
    EXPECT_EQ(controller->missClicks, 1);
    EXPECT_FLOAT_EQ(controller->timeRemaining, 90);
    EXPECT_TRUE(controller->timePenaltyAnimObject->ActiveSelf());

    controller->timeRemaining = 20;
    Send("OnMissClick");
    EXPECT_LT(controller->timeRemaining, 0);
    // Called directly, before a frame can correct the clock, so the label itself must cope with a
    // negative time.
    controller->SetTimeText();
    EXPECT_EQ(TimeLabel(), "0:00") << "never 0:0-1";
    world_.RunFrame();
    EXPECT_EQ(TimeLabel(), "0:00");
    EXPECT_FLOAT_EQ(controller->timeRemaining, 0);
    EXPECT_TRUE(controller->timeIsOver);
    // Further frames at zero must not open the popup again.
    world_.Advance(3.0);
    int timeouts = 0;
    for (auto* p : world_.engine().FindAllOfType<Popup>(true)) timeouts += p->TemplateName() == "TimeoutPopup" ? 1 : 0;
    EXPECT_EQ(timeouts, 1);
    EXPECT_TRUE(controller->InLevel()) << "the level stays on behind the time-out popup";
}

TEST_F(LevelSessionTest, FindsLightTheirSlotAndRecordTheirRoundedTimes) {
    Start(Squares(6));
    // 2.5 s to the first find rounds to 2, 1.5 s more to the second rounds to 2, 3.5 s to 4.
    for (auto [zone, seconds] : {std::pair{3, 2.5}, {0, 1.5}, {5, 3.5}}) {
        // The time since the last find is set directly, so the values are exact halves and test
        // the rounding to even.
        controller->timeFromPreviousFind = static_cast<float>(seconds);
        Find(zone);
    }
    const auto& records = controller->levelProcess.levelProcessInfo;
    // Records follow the order of finding, not the zone order: zone 3 was found first and takes
    // record 0. Records not yet used keep -1 in all fields.
    EXPECT_EQ(records[0], ZoneItem(3, 2, 0));
    EXPECT_EQ(records[1], ZoneItem(0, 2, 0));
    EXPECT_EQ(records[2], ZoneItem(5, 4, 0));
    EXPECT_EQ(records[3], ZoneItem(-1, -1, -1));
    EXPECT_EQ(controller->FoundDiffCount(), 3);
    // Three of six zones found is 50 percent.
    EXPECT_EQ(controller->Progress(), 50);
    const auto& slots = controller->Container()->Children();
    // Slots also light in the order of finding: the third find lights slot 2 although it was zone
    // 5, and slot 3 stays dark.
    EXPECT_TRUE(slots[2]->Children()[0]->ActiveSelf());
    EXPECT_FALSE(slots[3]->Children()[0]->ActiveSelf());
}

TEST_F(LevelSessionTest, ZoneRecordWritesBeyondTheRecordsAreRefused) {
    Start(Squares(2));
    // The two halves of a find, naming the zone and counting it, are driven by hand so that the
    // same zone can be counted twice.
    controller->WriteZone(0);
    Send("OnFindClick");
    controller->WriteZone(1);
    Send("OnFindClick");
    // A third find of a two-zone level (a zone counted twice): logged, no record written.
    controller->WriteZone(1);
    Send("OnFindClick");
    // Two zones give records 0 and 1, so the third find would write record 2. It is refused and
    // the list does not grow.
    EXPECT_TRUE(world_.log().Contains("no zone record 2"));
    EXPECT_EQ(controller->levelProcess.levelProcessInfo.size(), 2u);
}

// Completion needs the find count to equal ShapeCount(). A zone that cannot be tapped must
// therefore be left out of that total, 2 instead of 3, or the level could not end. The remaining
// zones keep their indices, so the last is still found as 2.
TEST_F(LevelSessionTest, AZoneWithoutAPolygonCannotKeepTheLevelFromBeingWon) {
    auto level = Squares(3);
    level->shapes[1].points.clear();
    Start(level);
    EXPECT_TRUE(world_.log().Contains("zone 1 has no polygon"));
    EXPECT_EQ(controller->ShapeCount(), 2);
    Find(0);
    Find(2);
    EXPECT_TRUE(controller->completeProtection) << "the last findable zone completes the level";
}

// Casting the shutter takes the level out of play, and hiding it puts the level back without a new
// start.
TEST_F(LevelSessionTest, ATapBehindTheShutterCountsNothing) {
    Start(Squares(5));
    loader->CastShutter();
    EXPECT_FALSE(controller->InLevel());
    loader->shutterPopup->Hide(false);
    EXPECT_TRUE(controller->InLevel());
}

TEST_F(LevelSessionTest, TheTermsPopupHoldsEveryStartUntilAccepted) {
    // The fixture's stored consent is removed, so both following starts meet a player who has not
    // accepted.
    world_.prefs().DeleteKey(LevelController::POLICY_KEY);
    Start(Squares(5), 0);
    EXPECT_EQ(OpenNamed("PolicyPopup"), nullptr) << "never on the first level";
    Start(Squares(5), 1);
    Popup* popup = OpenNamed("PolicyPopup");
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(controller->InLevel());
    // Button 0 opens the terms page and leaves the popup up; button 1 accepts, which releases the
    // level, stores the consent and passes it to the ads SDK.
    popup->GetButton(0)->Press();
    EXPECT_EQ(world_.device().OpenedUrls().back(), controller->termsUrl);
    popup->GetButton(1)->Press();
    EXPECT_TRUE(controller->InLevel());
    EXPECT_EQ(world_.prefs().GetInt(LevelController::POLICY_KEY), 1);
    EXPECT_NE(recorder_->Texts("ads", "setHasUserConsent").size(), 0u);
    world_.RunFrame();
    Start(Squares(5), 2);
    EXPECT_EQ(OpenNamed("PolicyPopup"), nullptr);
}

// The index is zero-based, so 34 is level 35. Before a refusal, 34 and 50 are both offered; after
// one, 69 and 104 are (levels 70 and 105) while 35 and 68 are not. Removed ads or missing consent
// bar the offer. Test mode shortens the spacing: after a refusal 11 is offered and 6 is not.
TEST_F(LevelSessionTest, TheRemoveAdsOfferComesFromLevel35UntilDeclinedThenEvery35th) {
    const struct {
        int visual;
        bool declined, noAds, policy, test, offered;
    } cases[] = {
        {33, false, false, true, false, false}, {34, false, false, true, false, true},
        {50, false, false, true, false, true},  {35, true, false, true, false, false},
        {68, true, false, true, false, false},  {69, true, false, true, false, true},
        {104, true, false, true, false, true},  {40, false, true, true, false, false},
        {40, false, false, false, false, false}, {5, false, false, true, true, true},
        {6, true, false, true, true, false},    {11, true, false, true, true, true},
    };
    for (const auto& c : cases) {
        world_.prefs().SetInt(LevelController::PURCHASE_DECLINED_KEY, c.declined ? 1 : 0);
        world_.prefs().SetInt(LevelController::NO_ADS_KEY, c.noAds ? 1 : 0);
        world_.prefs().SetInt(LevelController::POLICY_KEY, c.policy ? 1 : 0);
        switches["test_mode"] = c.test;
        // Cleared so that an offer from the row before cannot pass for a new one.
        controller->purchasePopup.Reset();
        Start(Squares(5), c.visual);
        EXPECT_EQ(static_cast<bool>(controller->purchasePopup), c.offered) << c.visual << " declined " << c.declined;
        for (auto* p : world_.engine().FindAllOfType<Popup>(true)) p->Hide(false);
    }
}

TEST_F(LevelSessionTest, DecliningTheRemoveAdsOfferIsRemembered) {
    // Index 40 with no refusal stored is past the first offered level, so the offer opens and
    // holds the level.
    Start(Squares(5), 40);
    Popup* offer = controller->purchasePopup.Get();
    ASSERT_NE(offer, nullptr);
    EXPECT_FALSE(controller->InLevel());
    std::vector<std::string> bought;
    LevelController::Services().BuyProduct = [&](const std::string& id, const std::string& where) {
        bought.push_back(id + " " + where);
    };
    // Buying just calls the hook with the product and the place it was asked from. No purchase
    // result arrives here, so the offer is still up for the next press.
    offer->GetButton(0)->Press();
    EXPECT_EQ(bought, std::vector<std::string>{"quimbala_disableads WindowRemoveAds"});
    // Declining stores the refusal, hides the offer and puts the level back in play.
    offer->GetButton(1)->Press();
    EXPECT_EQ(world_.prefs().GetInt(LevelController::PURCHASE_DECLINED_KEY), 1);
    EXPECT_TRUE(controller->InLevel());
    EXPECT_FALSE(offer->IsVisible());
}

TEST_F(LevelSessionTest, TheShopButtonHoldsTheLevelWhileTheShopIsOpen) {
    auto& shop = GameObject::Create("Shop").AddComponent<Button>();
    // The button is assigned before the start, so that it is in place when the level is set up and
    // its press opens the shop.
    controller->shopButton = &shop;
    Start(Squares(5));
    shop.Press();
    EXPECT_FALSE(controller->InLevel());
    // Hiding the shop is enough to resume; no new start is needed.
    PopupManager::Of(world_.engine()).Find("PopupShop")->Hide(false);
    EXPECT_TRUE(controller->InLevel());
}

}  // namespace
