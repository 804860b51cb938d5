// The wallet connected to the analytics core and a push hook: its effects reach both.
#include "game/services/CurrencyWiring.h"

#include "game/app/Currency.h"
#include "game/app/EventController.h"
#include "game/services/testing/AnalyticsTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace Corvel::Testing {
namespace {

// Runs the wallet with its real wiring. The targets are shared by the whole program, so each test
// must empty them when it ends: the first test's hook refers to a local vector that is gone by
// then.
class CurrencyWiringTest : public AnalyticsTest {
protected:
    CurrencyWiringTest() { EventController::ResetForTesting(); }
    ~CurrencyWiringTest() override { CurrencyWiring::Disconnect(); }
};

TEST_F(CurrencyWiringTest, WalletChangesReachTheAnalyticsCoreAndThePushHook) {
    std::vector<std::pair<std::string, int>> pushed;
    CurrencyWiring::Connect([&](const std::string& key, int value) { pushed.emplace_back(key, value); });
    MakeStartedCore();
    auto& wallet = world_.engine().CreateObject("Currency").AddComponent<Currency>();
    world_.RunFrame();
    // Drops whatever the wallet pushed while starting, so only the two changes below are compared.
    pushed.clear();

    wallet.Add(10, Currency::LocationShop);
    wallet.Remove(3, Currency::LocationSkipLevel);
    // The hook receives the new total, not the change: 10 after the first call, then 10 - 3 = 7.
    EXPECT_EQ(pushed, (std::vector<std::pair<std::string, int>>{{"money", 10}, {"money", 7}}));
    const auto events = primary_->EventNames();
    EXPECT_EQ(std::count(events.begin(), events.end(), "Currency increased"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Currency decreased"), 1);
}

TEST_F(CurrencyWiringTest, WithoutAnAnalyticsCoreOrAHookTheWalletStillCounts) {
    CurrencyWiring::Connect();
    auto& wallet = world_.engine().CreateObject("Currency").AddComponent<Currency>();
    world_.RunFrame();
    wallet.Add(5, Currency::LocationDaily);
    EXPECT_EQ(wallet.Count(), 5);
    // The default of -1 would show that nothing was saved.
    EXPECT_EQ(world_.prefs().GetInt(Currency::CURRENCY_COUNT_KEY, -1), 5);
    EXPECT_TRUE(primary_->EventNames().empty());
}

}  // namespace
}  // namespace Corvel::Testing
