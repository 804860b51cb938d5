// The prize wheel: its script, angles, paid and ad spins, the ad window and bad saved counters.
#include "game/meta/WheelPopup.h"

#include "backend/api/UserData.h"
#include "game/app/Currency.h"
#include "game/services/RewardedAd.h"
#include "game/services/TimestampUtil.h"
#include "game/services/testing/AdTestSupport.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupManager.h"
#include "platform/ui/PopupTemplate.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

namespace {

using namespace Corvel;

// Fixture with a running rewarded-ad service, a wallet of 10 coins and a registered offer popup. A
// test opens the wheel with Open, presses its buttons, and moves world_ forward so that tweens and
// routines run.
class WheelTest : public Testing::AdTest {
protected:
    // The clock is put at a fixed time, so the window stamps compared in the tests do not depend
    // on the day they run.
    WheelTest() {
        world_.clock().SetUtc(std::chrono::sys_days(std::chrono::year_month_day{
                                  std::chrono::year(2027), std::chrono::month(2), std::chrono::day(1)}) +
                              std::chrono::hours(12));
        rewarded = &world_.engine().CreateObject("Rewarded").AddComponent<RewardedAd>();
        rewarded->Init();
        Currency::Instance()->Set(10);
        // Each cast prize becomes one "location amount" entry, such as "WheelPopup 4". The lambda
        // holds this fixture, which is why the destructor clears the targets.
        Currency::Targets().CastCurrencyIncreased = [this](const std::string& location, int value) {
            paid.push_back(location + " " + std::to_string(value));
        };
        // Zero durations keep show and hide animations out of the timing that the tests count on.
        PopupManager::Of(world_.engine()).Register("OfferPopup", [](Popup& p) { p.showDuration = p.hideDuration = 0; });
        world_.RunFrame();
    }
    ~WheelTest() override { Currency::Targets() = {}; }

    UserData& Data() { return *UserData::Instance(); }
    // Builds a complete wheel popup in code, shows it and runs a frame before handing out the
    // component. A second call replaces `popup`, so tests that open the wheel repeatedly hide the
    // previous one first.
    WheelPopup& Open() {
        PopupTemplate t("WheelPopup", [](Popup& p) {
            p.showDuration = p.hideDuration = 0;
            // Hiding the popup destroys the wheel, which the mid-spin test and the tests that
            // reopen the wheel need.
            p.destroyOnHide = true;
            auto& wheel = p.gameObject().AddComponent<WheelPopup>();
            auto& face = GameObject::Create("Wheel", &p.gameObject());
            wheel.Wheel = &face.AddComponent<RectTransform>();
            // Sector 9 gets no particle system, so a stop there also covers a missing effect; the
            // stored count 64 below leads to it.
            for (int i = 0; i < WheelPopup::SECTORS_COUNT; ++i)
                wheel.WheelSectorsParticles.push_back(
                    i == 9 ? nullptr : &GameObject::Create("Sector" + std::to_string(i), &face).AddComponent<ParticleSystem>());
            wheel.UserCoinsText = &GameObject::Create("Coins", &p.gameObject()).AddComponent<Text>();
            wheel.SpinPriceText = &GameObject::Create("Price", &p.gameObject()).AddComponent<Text>();
            wheel.CommonSpinButton = &GameObject::Create("Spin", &p.gameObject()).AddComponent<Button>();
            wheel.AdSpinButton = &GameObject::Create("AdSpin", &p.gameObject()).AddComponent<Button>();
        });
        popup = t.Instantiate();
        popup->Show(false);
        world_.RunFrame();
        return *popup->gameObject().GetComponent<WheelPopup>();
    }
    float Angle(WheelPopup& wheel) { return wheel.Wheel->gameObject().transform().localEulerAngles.z; }
    // Through the stop and the refresh after it.
    void SpinThrough() { world_.Advance(WheelPopup::SPIN_SECONDS + WheelPopup::REFRESH_AFTER_STOP_SECONDS + 0.2); }
    // Plays a whole ad: displayed, rewarded, hidden. The tag is written straight into the service,
    // so a test can also deliver a reward meant for another purpose.
    void WatchAd(const std::string& tag) {
        rewarded->reward = tag;
        ads_->FireDisplayed(Sdk::AdFormat::Rewarded, rewarded->RewardedAdUnitId);
        ads_->FireReward(rewarded->RewardedAdUnitId);
        ads_->FireHidden(Sdk::AdFormat::Rewarded, rewarded->RewardedAdUnitId);
    }

    RewardedAd* rewarded = nullptr;
    // The popup opened last; usable until it is hidden, because hiding destroys it.
    Popup* popup = nullptr;
    std::vector<std::string> paid;
};

// Walks the whole script without a popup. At the default price of 2, the 125 spins cost 250 coins
// against the 251 they pay.
TEST(WheelScript, TheScriptPays251CoinsOver125SpinsWithItsBigPrizesWhereTheyBelong) {
    int coins = 0, empty = 0;
    std::vector<int> first;  // first spin of each prize
    // -1 marks a sector not met yet, since 0 is a real spin number.
    std::vector<int> firstOf(WheelPopup::SECTORS_COUNT, -1);
    for (int n = 0; n < static_cast<int>(WheelPopup::SPIN_RESULTS.size()); ++n) {
        // Script entries count sectors from 1: spin 0 holds 7, which is index 6 and pays 4 coins.
        const int sector = WheelPopup::SPIN_RESULTS[static_cast<std::size_t>(n)] - 1;
        // These are asserts because a sector out of range would index past the arrays below.
        ASSERT_GE(sector, 0);
        ASSERT_LT(sector, WheelPopup::SECTORS_COUNT);
        const int prize = WheelPopup::SECTORS_REWARDS[static_cast<std::size_t>(sector)];
        coins += prize;
        empty += prize == 0;
        if (firstOf[static_cast<std::size_t>(sector)] < 0) firstOf[static_cast<std::size_t>(sector)] = n;
    }
    EXPECT_EQ(coins, 251);
    EXPECT_EQ(empty, 21);
    EXPECT_EQ(firstOf[3], 19);  // 20 coins
    EXPECT_EQ(firstOf[8], 3);   // 8 coins
    EXPECT_EQ(firstOf[9], 64);  // 40 coins
}

TEST(WheelScript, AnglesAndTurnsStayWithinTheirRanges) {
    struct Case {
        int sector;
        float angle;
    };
    // The angle is 36 times the sector, less 360: sector 9 gives 324 - 360 = -36.
    for (const auto& c : {Case{0, -360}, Case{5, -180}, Case{9, -36}, Case{1, -324}})
        EXPECT_FLOAT_EQ(WheelPopup::GetWheelAngle(c.sector), c.angle) << c.sector;
    // Start angles come in several forms. -36 counts as 324, so reaching sector 0 takes 1080 + 324
    // = 1404 degrees; -1368 counts as 72, which is already sector 2, so exactly the three full
    // turns remain.
    struct Turn {
        float from;
        int sector;
        float degrees;
    };
    // From s (any form of it) to sector i: 1080 + s - 36 i.
    for (const auto& t : {Turn{0, 0, 1080}, Turn{0, 9, 756}, Turn{324, 0, 1404}, Turn{-36, 0, 1404}, Turn{-1440 + 72, 2, 1080},
                          Turn{720, 5, 900}})
        EXPECT_FLOAT_EQ(WheelPopup::TurnDegrees(t.from, t.sector), t.degrees) << t.from << " " << t.sector;
}

// Plays four paid spins from a saved count of 0 and checks each stage: the press, midway, the
// stop, the coin count-up and the refresh.
TEST_F(WheelTest, TheFirstPaidSpinsFollowTheScriptAndKeepTheButtonsOffUntilTheRefresh) {
    auto& wheel = Open();
    EXPECT_TRUE(WheelPopup::IsActive());
    EXPECT_EQ(wheel.SpinPriceText->GetText(), "2");
    EXPECT_EQ(wheel.UserCoinsText->GetText(), "10");
    struct Spin {
        int sector, prize;
        bool offer;
    };
    // Script entries 7, 3, 5 and 9, each less one. The wallet goes 10, 12, 12, 10, 16 over the
    // rounds, the price of 2 included.
    const Spin spins[] = {{6, 4, false}, {2, 2, false}, {4, 0, true}, {8, 8, false}};
    int coins = 10;
    for (const auto& s : spins) {
        SCOPED_TRACE(s.sector);
        paid.clear();
        ASSERT_TRUE(wheel.CommonSpinButton->IsInteractable());
        wheel.CommonSpinButton->Press();
        coins -= WheelPopup::SPIN_PRICE;
        EXPECT_EQ(wheel.UserCoinsText->GetText(), std::to_string(coins));
        EXPECT_TRUE(wheel.mSpinning);
        EXPECT_FALSE(wheel.CommonSpinButton->IsInteractable());
        // 2.5 + 2.6 = 5.1 seconds is just past the stop at 5 and well before the refresh at 6.1.
        world_.Advance(2.5);
        const float midway = Angle(wheel);
        // Invoking the event reaches the handler although the button is off, so the handler's own
        // check is what holds here.
        wheel.CommonSpinButton->onClick.Invoke();  // a press while it turns does nothing
        world_.Advance(2.6);
        EXPECT_FALSE(wheel.mSpinning);
        EXPECT_EQ(wheel.mSectorIndex, s.sector);
        // For sector 6 the wheel turns 1080 - 216 = 864 degrees clockwise from 0, and -864 reads
        // as 216.
        EXPECT_FLOAT_EQ(Angle(wheel), 36.0f * static_cast<float>(s.sector));
        EXPECT_NE(midway, Angle(wheel));
        EXPECT_TRUE(wheel.WheelSectorsParticles[static_cast<std::size_t>(s.sector)]->IsPlaying());
        coins += s.prize;
        EXPECT_EQ(Currency::Instance()->Count(), coins);
        // The empty sector must cast nothing at all, not a prize of 0.
        EXPECT_EQ(paid, s.prize ? std::vector<std::string>{"WheelPopup " + std::to_string(s.prize)} : std::vector<std::string>{});
        EXPECT_EQ(PopupManager::Of(world_.engine()).Find("OfferPopup") != nullptr, s.offer);
        EXPECT_FALSE(wheel.CommonSpinButton->IsInteractable());  // until the refresh 1.1 s later
        // Now 6.1 seconds after the press: the one-second count-up that follows the stop is over,
        // so the text shows the full sum.
        world_.Advance(1.0);
        EXPECT_EQ(wheel.UserCoinsText->GetText(), std::to_string(coins));
        world_.Advance(0.2);
        // The empty third spin leaves the offer open; it has to go, or the fourth round would find
        // it and fail.
        if (auto* offer = PopupManager::Of(world_.engine()).Find("OfferPopup")) offer->Hide(false);
    }
    // Four and not more, so the presses made midway did not move the counter.
    EXPECT_EQ(static_cast<int>(Data().wheelSpinsCount()), 4);
}

TEST_F(WheelTest, ASpinCounterOutsideTheScriptReadsAsItsStart) {
    struct Case {
        int stored;
        int sector, after;
    };
    // 125 is one past the last entry and -4 lies below the first, so both play entry 0 (sector 6)
    // and save 1. 124 is the last valid entry and saves 125, which the next spin would read as 0
    // again.
    for (const auto& c : {Case{125, 6, 1}, Case{-4, 6, 1}, Case{124, 4, 125}, Case{64, 9, 65}}) {
        SCOPED_TRACE(c.stored);
        Currency::Instance()->Set(10);
        Data().wheelSpinsCount().SetValue(c.stored);
        auto& wheel = Open();
        wheel.CommonSpinButton->Press();
        // Checked right after the press: the outcome is chosen and the counter saved when the spin
        // starts, not when the wheel stops.
        EXPECT_EQ(wheel.mSectorIndex, c.sector);
        EXPECT_EQ(static_cast<int>(Data().wheelSpinsCount()), c.after);
        SpinThrough();
        // The case 124 stops at the empty sector and opens the offer.
        if (auto* offer = PopupManager::Of(world_.engine()).Find("OfferPopup")) offer->Hide(false);
        popup->Hide(false);
        world_.RunFrame();
    }
}

TEST_F(WheelTest, FiveAdSpinsCloseTheWindowUntilFourHoursAfterTheFirst) {
    ads_->SetReady(Sdk::AdFormat::Rewarded, true);
    // With no coins the paid button is off at opening, while the ad button still works.
    Currency::Instance()->Set(0);
    auto& wheel = Open();
    EXPECT_FALSE(wheel.CommonSpinButton->IsInteractable());
    // Taken before the first ad spin. The stamp has to stay at this value through all five,
    // although each round lets 6.3 seconds pass.
    const int start = TimestampUtil::GetTimestamp();
    for (int n = 1; n <= WheelPopup::AD_SPINS_COUNT; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(wheel.AdSpinButton->gameObject().ActiveSelf());
        ASSERT_TRUE(wheel.AdSpinButton->IsInteractable());
        wheel.AdSpinButton->Press();
        // The reward arrives with a foreign tag, so neither a spin nor the ad counter may follow.
        WatchAd("currency");  // another purpose's reward: no spin
        EXPECT_FALSE(wheel.mSpinning);
        // Calls the handler directly, whatever state the first press left the button in, to begin
        // a second ad.
        wheel.AdSpinButton->onClick.Invoke();
        WatchAd("wheelSpin");
        EXPECT_TRUE(wheel.mSpinning);
        EXPECT_EQ(static_cast<int>(Data().wheelAdSpinsCount()), n);
        EXPECT_EQ(static_cast<int>(Data().wheelAdSpinTS()), start);
        SpinThrough();
        if (auto* offer = PopupManager::Of(world_.engine()).Find("OfferPopup")) offer->Hide(false);
    }
    EXPECT_FALSE(wheel.AdSpinButton->gameObject().ActiveSelf());
    EXPECT_EQ(EventController::ListenerCount(EventMessage::RewardedAdRewardReceived), 0u);
    // Still inside the window: even with the 5 x 6.3 seconds of spinning, 14340 + 31.5 is less
    // than 14400. The 60 seconds added later reach its end.
    world_.clock().SetUtc(world_.engine().UtcNow() + std::chrono::seconds(WheelPopup::AD_SPIN_COOLDOWN - 60));
    wheel.RefreshButtons();
    EXPECT_FALSE(wheel.AdSpinButton->gameObject().ActiveSelf());
    EXPECT_EQ(EventController::ListenerCount(EventMessage::RewardedAdRewardReceived), 0u);
    world_.clock().SetUtc(world_.engine().UtcNow() + std::chrono::seconds(60));
    wheel.RefreshButtons();
    EXPECT_TRUE(wheel.AdSpinButton->gameObject().ActiveSelf());
    // The refresh itself clears an ended window, before another ad spin is taken.
    EXPECT_EQ(static_cast<int>(Data().wheelAdSpinsCount()), 0);
    EXPECT_EQ(static_cast<int>(Data().wheelAdSpinTS()), 0);
}

// Each case stores counters that would upset the ad window if taken literally, then checks that an
// ad spin works and leaves sound values.
TEST_F(WheelTest, BadSavedAdCountersDoNotLockTheWheel) {
    ads_->SetReady(Sdk::AdFormat::Rewarded, true);
    struct Case {
        const char* label;
        int count;
        int stampFromNow;
        int countAfterSpin, stampAfterSpinFromNow;
    };
    // Taken as it stands, the first case would close the window for 86400 + 14400 seconds. In the
    // second, counting on from -3 would give -2 instead of 1.
    const Case cases[] = {
        {"a window stamped a day ahead", 5, 86400, 1, 0},
        {"a negative count", -3, 0, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const int now = TimestampUtil::GetTimestamp();
        Data().wheelAdSpinsCount().SetValue(c.count);
        // An offset of 0 means no stamp, so 0 is saved and not the present time.
        Data().wheelAdSpinTS().SetValue(c.stampFromNow ? now + c.stampFromNow : 0);
        auto& wheel = Open();
        ASSERT_TRUE(wheel.AdSpinButton->gameObject().ActiveSelf());
        wheel.AdSpinButton->Press();
        WatchAd("wheelSpin");
        EXPECT_TRUE(wheel.mSpinning);
        EXPECT_EQ(static_cast<int>(Data().wheelAdSpinsCount()), c.countAfterSpin);
        // The spin opens a new window, stamped with its own time.
        EXPECT_EQ(static_cast<int>(Data().wheelAdSpinTS()), now + c.stampAfterSpinFromNow);
        SpinThrough();
        if (auto* offer = PopupManager::Of(world_.engine()).Find("OfferPopup")) offer->Hide(false);
        popup->Hide(false);
        world_.RunFrame();
    }
}

// Two coins at a price of 2 leave 0, and the spin's prize of 4 arrives once even though the popup
// closes one second into the turn.
TEST_F(WheelTest, ExactlyThePriceIsEnoughAndAWheelClosedMidSpinStillPaysItsPrize) {
    Currency::Instance()->Set(WheelPopup::SPIN_PRICE);
    auto& wheel = Open();
    ASSERT_TRUE(wheel.CommonSpinButton->IsInteractable());
    wheel.CommonSpinButton->Press();
    EXPECT_EQ(Currency::Instance()->Count(), 0);
    world_.Advance(1.0);
    popup->Hide(false);
    world_.RunFrame();
    EXPECT_FALSE(WheelPopup::IsActive());
    EXPECT_EQ(paid, std::vector<std::string>{"WheelPopup 4"});
    EXPECT_EQ(Currency::Instance()->Count(), 4);
    // Seven seconds after the press, past both the normal stop and the refresh: the prize must not
    // be paid a second time.
    world_.Advance(6.0);
    EXPECT_EQ(Currency::Instance()->Count(), 4);
    EXPECT_EQ(EventController::ListenerCount(EventMessage::OnCurrencyCountChanged), 0u);
}

TEST_F(WheelTest, ARemotePriceOfFiveIsShownAndNeedsFiveCoins) {
    WheelPopup::SPIN_PRICE = 5;  // as the remote "wheel_price" sets it
    Currency::Instance()->Set(4);
    auto& wheel = Open();
    EXPECT_EQ(wheel.SpinPriceText->GetText(), "5");
    EXPECT_FALSE(wheel.CommonSpinButton->IsInteractable());
    // Called past the disabled button: the handler has to refuse by itself and leave the spin
    // counter alone.
    wheel.OnCommonSpinButtonPressed();
    EXPECT_FALSE(wheel.mSpinning);
    EXPECT_EQ(static_cast<int>(Data().wheelSpinsCount()), 0);
    // Exactly the price, so the spin is allowed and 5 - 5 = 0 coins remain.
    Currency::Instance()->Set(5);
    wheel.RefreshButtons();
    ASSERT_TRUE(wheel.CommonSpinButton->IsInteractable());
    wheel.CommonSpinButton->Press();
    EXPECT_TRUE(wheel.mSpinning);
    EXPECT_EQ(Currency::Instance()->Count(), 0);
}

TEST_F(WheelTest, AnAdSpinWhoseAdEndsWithoutItsRewardLeavesTheButtonUsable) {
    ads_->SetReady(Sdk::AdFormat::Rewarded, true);
    auto& wheel = Open();
    wheel.AdSpinButton->Press();
    EXPECT_FALSE(wheel.AdSpinButton->IsInteractable());
    ads_->FireDisplayed(Sdk::AdFormat::Rewarded, rewarded->RewardedAdUnitId);
    // Hidden with no reward before it, which makes this an ad without a result to pay for.
    ads_->FireHidden(Sdk::AdFormat::Rewarded, rewarded->RewardedAdUnitId);  // closed early
    ads_->SetReady(Sdk::AdFormat::Rewarded, true);
    // Longer than one AD_CHECK_SECONDS step of 0.5, so the ad wait has looked again and turned the
    // button on.
    world_.Advance(0.6);
    EXPECT_FALSE(wheel.mSpinning);
    EXPECT_TRUE(wheel.AdSpinButton->IsInteractable());
    EXPECT_EQ(static_cast<int>(Data().wheelAdSpinsCount()), 0);
    EXPECT_EQ(EventController::ListenerCount(EventMessage::RewardedAdRewardReceived), 0u);
}

}  // namespace
