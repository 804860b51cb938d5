/*
 * Checks the verified writes, the retry queue with its popup, and the purchase checks against an
 * in-memory world. Failures are switched on in the store, or come from a store whose save fails,
 * and the results are read from the queue length, the recorded window names and the stored values.
 * The helper's object lives in the world's engine, and time moves only when a test runs frames or
 * advances it, which decides when a hidden popup is really gone.
 */
#include "game/app/PlayerPrefsHelper.h"

#include "game/app/AnalyticsReports.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

namespace Corvel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A store whose values change in memory but whose save to disk fails (a full disk).
class UnsavablePreferences : public MemoryPreferences {
public:
    bool Save() override { return false; }
};

class PlayerPrefsHelperTest : public ::testing::Test {
protected:
    PlayerPrefsHelperTest() {
        EngineLog::SetEcho(false);
        // Each popup shown adds its window name here, so the list's length tells how often one was
        // opened.
        AnalyticsReports::Targets().CastWindowShown = [this](const std::string& type) { windows_.push_back(type); };
        helper_ = &world_.engine().CreateObject("Prefs").AddComponent<PlayerPrefsHelper>();
        // One frame lets the helper wake and start before the test uses it.
        world_.RunFrame();
    }
    // The target captures `this`, so it is replaced before the fixture goes.
    ~PlayerPrefsHelperTest() override { AnalyticsReports::Targets() = AnalyticsReports{}; }

    // A failing ASSERT leaves only this function; the test that called it goes on.
    void PressRetry() {
        Popup* popup = helper_->NoSpacePopup();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->GetButton(0)->Press());
    }

    World world_;
    // Owned by the world's engine; after a test destroys the object, this pointer must not be
    // used.
    PlayerPrefsHelper* helper_ = nullptr;
    std::vector<std::string> windows_;
};

TEST_F(PlayerPrefsHelperTest, AWriteThatSticksShowsAndQueuesNothing) {
    helper_->SetInt("currentLevel", 4);
    helper_->SetString("id", "501");
    EXPECT_EQ(world_.prefs().GetInt("currentLevel"), 4);
    EXPECT_EQ(world_.prefs().GetString("id"), "501");
    EXPECT_EQ(helper_->QueuedRetries(), 0u);
    EXPECT_EQ(helper_->NoSpacePopup(), nullptr);
    EXPECT_THAT(windows_, IsEmpty());
    EXPECT_EQ(PlayerPrefsHelper::Instance(), helper_);
}

TEST_F(PlayerPrefsHelperTest, StoreIntGoesThroughTheWriterOrStraightToTheStoreWhenThereIsNone) {
    // A failing write tells the two paths apart: only the one through the writer queues a retry.
    world_.prefs().SetFailWrites(true);
    PlayerPrefsHelper::StoreInt("levelCount", 120);
    EXPECT_EQ(helper_->QueuedRetries(), 1u) << "verified, so the failure is kept";
    world_.prefs().SetFailWrites(false);
    world_.engine().Destroy(helper_->gameObject());
    // The frame carries out the destruction, after which Instance() finds nothing.
    world_.RunFrame();
    ASSERT_EQ(PlayerPrefsHelper::Instance(), nullptr);
    const int saves = world_.prefs().SaveCount();
    PlayerPrefsHelper::StoreInt("levelCount", 130);
    EXPECT_EQ(world_.prefs().GetInt("levelCount"), 130);
    // The direct path saves exactly once.
    EXPECT_EQ(world_.prefs().SaveCount(), saves + 1);
}

TEST_F(PlayerPrefsHelperTest, FailedWritesShowOnePopupAndOnePressRetriesThemInOrder) {
    world_.prefs().SetInt("currencyCount", 10);
    world_.prefs().SetFailWrites(true);
    helper_->SetInt("currencyCount", 60);  // the key is there already: only the read-back tells
    helper_->SetInt("currencyCount", 75);
    helper_->SetString("installDate", "2026-12-29");

    EXPECT_EQ(helper_->QueuedRetries(), 3u);
    EXPECT_THAT(windows_, ElementsAre("fbPopup"));
    ASSERT_NE(helper_->NoSpacePopup(), nullptr);
    EXPECT_EQ(helper_->NoSpacePopup()->State(), PopupState::Showing);

    world_.prefs().SetFailWrites(false);
    // Each of the three retries saves for itself, so the count rises by 3, not by 1.
    const int savesBefore = world_.prefs().SaveCount();
    PressRetry();
    EXPECT_EQ(helper_->QueuedRetries(), 0u);
    EXPECT_EQ(world_.prefs().GetInt("currencyCount"), 75) << "the later write runs last";
    EXPECT_EQ(world_.prefs().GetString("installDate"), "2026-12-29");
    EXPECT_EQ(world_.prefs().SaveCount() - savesBefore, 3);
    // The popup is still there after the press; it goes only once its hiding has finished.
    EXPECT_EQ(helper_->NoSpacePopup()->State(), PopupState::Hiding);
}

// Here the value does read back as 1, so only the result of Save can tell that the write did not
// last.
TEST_F(PlayerPrefsHelperTest, ASaveThatFailsCountsAsNotStuckEvenWhenTheValueReadsBack) {
    auto previous = Preferences::Current();
    Preferences::SetCurrent(std::make_shared<UnsavablePreferences>());
    helper_->SetInt("NoAds", 1);
    EXPECT_EQ(helper_->QueuedRetries(), 1u);
    EXPECT_THAT(windows_, ElementsAre("fbPopup"));
    // The current store is global, so the world's own is put back.
    Preferences::SetCurrent(previous);
}

TEST_F(PlayerPrefsHelperTest, ARetryThatFailsAgainIsQueuedAgainAndTheNextFailureShowsTheGonePopupAgain) {
    world_.prefs().SetFailWrites(true);
    helper_->SetInt("trueCurrentLevel", 8);
    // The retry runs while the popup is hiding and fails again: it returns to the queue, and no
    // second window is reported.
    PressRetry();
    EXPECT_EQ(helper_->QueuedRetries(), 1u);
    EXPECT_THAT(windows_, ElementsAre("fbPopup")) << "no second popup while the first one hides";

    world_.Advance(1.0);  // the popup has hidden and is gone
    EXPECT_EQ(helper_->NoSpacePopup(), nullptr);
    // With the first popup gone, this failure opens another. The queue then holds both writes, the
    // old level and the new day.
    helper_->SetInt("day", 3);
    EXPECT_EQ(helper_->QueuedRetries(), 2u);
    EXPECT_THAT(windows_, ElementsAre("fbPopup", "fbPopup"));

    world_.prefs().SetFailWrites(false);
    // One press on the second popup settles both.
    PressRetry();
    EXPECT_EQ(world_.prefs().GetInt("trueCurrentLevel"), 8);
    EXPECT_EQ(world_.prefs().GetInt("day"), 3);
}

TEST_F(PlayerPrefsHelperTest, ARetryThatThrowsIsKeptAndTheOthersStillRun) {
    std::vector<std::string> ran;
    int failures = 1;
    helper_->CastNoSpacePopup([&] { ran.push_back("first"); });
    helper_->CastNoSpacePopup([&] {
        ran.push_back("throwing");
        // Throws on the first run only: `failures` is 1 when compared, then 0 on the second run.
        if (failures-- > 0) throw std::runtime_error("file busy");
    });
    // Queued behind the throwing one to show that the loop goes on after an exception.
    helper_->CastNoSpacePopup([&] { ran.push_back("third"); });
    PressRetry();
    EXPECT_THAT(ran, ElementsAre("first", "throwing", "third"));
    EXPECT_EQ(helper_->QueuedRetries(), 1u);
    EXPECT_TRUE(world_.log().Contains("[PlayerPrefsHelper] a retry failed: file busy"));

    // Called directly, without the popup: only the kept retry runs, and this time it succeeds.
    helper_->CastAllCalbacks();
    EXPECT_THAT(ran, ElementsAre("first", "throwing", "third", "throwing"));
    EXPECT_EQ(helper_->QueuedRetries(), 0u);
}

TEST_F(PlayerPrefsHelperTest, TheChecksReadTheStoredPurchaseFlags) {
    // An absent value stands for a key never stored. A "NoAds" of 2 still allows ads, while a
    // positive subscription stops them even with "NoAds" at 0; -1 is no subscription.
    struct Case {
        std::optional<int> noAds, subscription;
        bool adsAllowed, subscriptionActive;
    } cases[] = {{std::nullopt, std::nullopt, true, false}, {1, std::nullopt, false, false},
                 {2, std::nullopt, true, false},            {0, 1, false, true},
                 {0, 5, false, true},                       {0, -1, true, false}};
    for (const auto& c : cases) {
        // Emptied for each case, so that an absent value really means no key.
        world_.prefs().DeleteAll();
        if (c.noAds) world_.prefs().SetInt("NoAds", *c.noAds);
        if (c.subscription) world_.prefs().SetInt("SubscribtionActive", *c.subscription);
        EXPECT_EQ(PlayerPrefsHelper::CheckAdsAllowed(), c.adsAllowed) << c.noAds.value_or(-9) << "/" << c.subscription.value_or(-9);
        EXPECT_EQ(PlayerPrefsHelper::CheckSubscriptionActive(), c.subscriptionActive);
    }
}

TEST_F(PlayerPrefsHelperTest, TheVipBonusIsReadyOncePerDayOfTheSubscription) {
    using namespace std::chrono;
    const auto now = system_clock::time_point(seconds(1'800'000'000));
    world_.clock().SetUtc(now);
    // Checked before the flag is set: without a subscription the reward is not ready, although no
    // time is stored either.
    EXPECT_FALSE(PlayerPrefsHelper::CheckSubscriptionRewardReady()) << "no subscription";
    world_.prefs().SetInt("SubscribtionActive", 1);

    struct Case {
        const char* stored;  // nullptr: never stored
        // The first six cases hold no usable time, so the reward is ready. The last two lie on
        // either side of the limit: 86364 seconds before now is too early, and 86400 seconds is
        // exactly enough.
        bool ready;
    } cases[] = {{nullptr, true}, {"", true}, {"0", true}, {"-5", true}, {"soon", true}, {"17x", true},
                 {"1799913636", false},  // 23.99 hours before
                 {"1799913600", true}};  // exactly 24 hours before
    for (const auto& c : cases) {
        world_.prefs().DeleteKey("SubscribtionRewardTS");
        if (c.stored) world_.prefs().SetString("SubscribtionRewardTS", c.stored);
        EXPECT_EQ(PlayerPrefsHelper::CheckSubscriptionRewardReady(), c.ready) << (c.stored ? c.stored : "none");
    }

    // Receiving the reward stores the current time, so the check that was just true turns false.
    PlayerPrefsHelper::SaveSubscriptionRewardReceivedTime();
    EXPECT_EQ(world_.prefs().GetString("SubscribtionRewardTS"), "1800000000");
    EXPECT_FALSE(PlayerPrefsHelper::CheckSubscriptionRewardReady());
    EXPECT_EQ(PlayerPrefsHelper::DateTimeFromTimestamp(1'800'000'000), now);
    // Parts of a second are cut off, not rounded: 1.9 seconds later counts as 1.
    EXPECT_EQ(PlayerPrefsHelper::GetTimestamp(now + milliseconds(1900)), 1'800'000'001);
}

}  // namespace
}  // namespace Corvel
