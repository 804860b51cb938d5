#include "game/app/Currency.h"

#include "game/app/EventController.h"
#include "game/app/TestLogic.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"
#include "platform/sdk/ProductAnalytics.h"
#include "platform/sdk/Recorder.h"
#include "platform/sdk/RecordingProductAnalytics.h"

#include <gtest/gtest.h>

#include <limits>

namespace Corvel::Testing {
namespace {

using Sdk::RecordedValue::Int;
using Sdk::RecordedValue::Text;

// Records every effect of the wallet into one Recorder, so that their order can be checked. The
// server push also records the stored preference at that moment.
class CurrencyTest : public ::testing::Test {
protected:
    // Uses recorder_, analytics_ and world_, which are declared further down but are built before
    // this body runs.
    CurrencyTest() {
        EventController::ResetForTesting();
        Sdk::ProductAnalytics::SetShared(analytics_);
        auto& targets = Currency::Targets();
        targets.CastCurrencyIncreased = [this](const std::string& location, int value) {
            recorder_->Record("analytics", "increased", {Text(location), Int(value)});
        };
        targets.CastCurrencyDecreased = [this](const std::string& location, int value) {
            recorder_->Record("analytics", "decreased", {Text(location), Int(value)});
        };
        targets.PushData = [this](const std::string& key, int value) {
            // The third value is what a reader of the preference would find during the push: the
            // old count, or -12345 with nothing stored, if the push ever ran before the store.
            recorder_->Record("server", "push",
                              {Text(key), Int(value), Int(world_.prefs().GetInt(Currency::CURRENCY_COUNT_KEY, -12345))});
        };
        // The callback is tied to an object of this world, so the bus can tell when it is gone.
        auto& listener = world_.engine().CreateObject("Listener");
        EventController::AddListener(EventMessage::OnCurrencyCountChanged,
                                     EventListener<int>::Make(listener, "OnCount",
                                                              [this](int count) {
                                                                  recorder_->Record("bus", "OnCurrencyCountChanged",
                                                                                    {Int(count)});
                                                              }),
                                     false);
    }
    ~CurrencyTest() override {
        // The receivers capture this fixture, while Targets() lives as long as the process: left
        // in place, they would point at a destroyed object in the next test.
        Currency::Targets() = {};
        Sdk::ProductAnalytics::SetShared(nullptr);
    }

    // Stored preferences must be set before this call, since Start reads them. The TestLogic
    // object is made first so that Start finds the cheat flag.
    Currency& StartWallet(bool moneyCheat = false) {
        auto& logicObject = world_.engine().CreateObject("TestLogic");
        logicObject.AddComponent<TestLogic>().MoneyCheat = moneyCheat;
        auto& wallet = world_.engine().CreateObject("Currency").AddComponent<Currency>();
        // Start runs within this frame; its effects are then cleared from the record.
        world_.RunFrame();
        recorder_->Clear();
        return wallet;
    }
    std::vector<std::string> Calls() const { return recorder_->Texts(); }

    World world_;
    std::shared_ptr<Sdk::Recorder> recorder_ = std::make_shared<Sdk::Recorder>();
    std::shared_ptr<Sdk::RecordingProductAnalytics> analytics_ =
        std::make_shared<Sdk::RecordingProductAnalytics>(recorder_);
};

TEST_F(CurrencyTest, StartReadsTheStoredCountAnnouncesItTwiceAndStoresAndPushesIt) {
    world_.prefs().SetInt(Currency::CURRENCY_COUNT_KEY, 42);
    // Made directly, not through StartWallet, which would clear the very lines this test compares.
    auto& wallet = world_.engine().CreateObject("Currency").AddComponent<Currency>();
    world_.RunFrame();
    EXPECT_EQ(wallet.Count(), 42);
    // The push line reads key, count, stored preference: both 42s agree because the store came
    // first. The last bus line is the one Start sends itself, after Set has finished.
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "bus.OnCurrencyCountChanged(42)",
                           "server.push(\"money\", 42, 42)",
                           "productAnalytics.setUserProperty(coins, 42)",
                           "bus.OnCurrencyCountChanged(42)",
                       }));
    EXPECT_TRUE(wallet.gameObject().IsKept());
}

TEST_F(CurrencyTest, StartWithNothingStoredIsZeroAndWritesZero) {
    auto& wallet = StartWallet();
    EXPECT_EQ(wallet.Count(), 0);
    // HasKey tells a written 0 from the default 0 that a missing key would also read as; the
    // fallback of -1 below does the same.
    EXPECT_TRUE(world_.prefs().HasKey(Currency::CURRENCY_COUNT_KEY));
    EXPECT_EQ(world_.prefs().GetInt(Currency::CURRENCY_COUNT_KEY, -1), 0);
}

TEST_F(CurrencyTest, MoneyCheatReplacesTheStoredCount) {
    world_.prefs().SetInt(Currency::CURRENCY_COUNT_KEY, 7);
    auto& wallet = StartWallet(true);
    EXPECT_EQ(wallet.Count(), Currency::MONEY_CHEAT_COUNT);
    // The earlier 7 is gone from the preference too, since Start stores what it sets.
    EXPECT_EQ(world_.prefs().GetInt(Currency::CURRENCY_COUNT_KEY), Currency::MONEY_CHEAT_COUNT);
}

TEST_F(CurrencyTest, AddAndRemoveRunTheirEffectsInOrder) {
    auto& wallet = StartWallet();
    // Gives the sums a known base of 5; its own effects are cleared before the calls under test.
    wallet.Set(5);
    recorder_->Clear();

    wallet.Add(10, Currency::LocationShop);
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "analytics.increased(\"SHOP\", 10)",
                           "bus.OnCurrencyCountChanged(15)",
                           "server.push(\"money\", 15, 15)",
                           "productAnalytics.setUserProperty(coins, 15)",
                       }));
    recorder_->Clear();

    // No floor: callers that must not go below zero ask IsEnough first.
    EXPECT_FALSE(wallet.IsEnough(16));
    wallet.Remove(16, Currency::LocationSkipLevel);
    // The receiver gets the amount as a positive 16, while the other three lines carry the new
    // count, 15 - 16 = -1.
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "analytics.decreased(\"SKIP\", 16)",
                           "bus.OnCurrencyCountChanged(-1)",
                           "server.push(\"money\", -1, -1)",
                           "productAnalytics.setUserProperty(coins, -1)",
                       }));
    EXPECT_EQ(wallet.Count(), -1);
}

TEST_F(CurrencyTest, SetAndAddGhostlySkipTheirOwnSteps) {
    auto& wallet = StartWallet();
    wallet.Set(3);
    // No analytics line: Set has no amount or location to report.
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "bus.OnCurrencyCountChanged(3)",
                           "server.push(\"money\", 3, 3)",
                           "productAnalytics.setUserProperty(coins, 3)",
                       }));
    recorder_->Clear();
    wallet.AddGhostly(2, "EMPTY");
    // No bus line: a listener such as a counter on screen is not told, though 3 + 2 = 5 is stored
    // and pushed.
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "analytics.increased(\"EMPTY\", 2)",
                           "server.push(\"money\", 5, 5)",
                           "productAnalytics.setUserProperty(coins, 5)",
                       }));
}

TEST_F(CurrencyTest, SumsSaturateInsteadOfWrapping) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // The first four cases go past a bound or start on one: the lowest int less the highest is
    // -4294967295 in 64 bits and is held at the lowest. The last two stay inside the range, to
    // show that ordinary sums are left alone.
    struct Case {
        int count;
        bool add;
        int amount;
        int expected;
    } cases[] = {
        {kMax - 1, true, 5, kMax},  {kMax, true, kMax, kMax},   {kMin + 1, false, 5, kMin},
        {kMin, false, kMax, kMin},  {-5, true, kMax, kMax - 5}, {10, false, 3, 7},
    };
    auto& wallet = StartWallet();
    for (const auto& c : cases) {
        // Each case starts from its own count, so the cases do not depend on one another.
        wallet.Set(c.count);
        if (c.add) wallet.Add(c.amount, "test");
        else wallet.Remove(c.amount, "test");
        EXPECT_EQ(wallet.Count(), c.expected) << c.count << (c.add ? " + " : " - ") << c.amount;
        // The held value must also be the stored one, or the next start would load a different
        // count.
        EXPECT_EQ(world_.prefs().GetInt(Currency::CURRENCY_COUNT_KEY), c.expected);
    }
}

TEST_F(CurrencyTest, NegativeAmountsAreRefusedWithALogLineAndNoEffect) {
    auto& wallet = StartWallet();
    wallet.Set(20);
    recorder_->Clear();
    // One call for each of the three methods that check the amount. Without the refusal,
    // Remove(-5) would raise the count to 25.
    wallet.Add(-5, Currency::LocationDaily);
    wallet.AddGhostly(-5, Currency::LocationDaily);
    wallet.Remove(-5, Currency::LocationShop);
    EXPECT_EQ(wallet.Count(), 20);
    EXPECT_TRUE(Calls().empty());
    // One line per refused call. The search text is part of the message built in Refused, so a
    // change of wording there must be made here too.
    EXPECT_EQ(world_.log().Count("negative amount -5"), 3u);
    EXPECT_EQ(world_.prefs().GetInt(Currency::CURRENCY_COUNT_KEY), 20);
}

}  // namespace
}  // namespace Corvel::Testing
