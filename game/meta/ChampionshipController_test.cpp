// The championship controller and its finish popup against a recorded request layer: what each
// "champ.get" reply changes, the start and finish popups, and the prize that is credited only
// once the server gave it.
#include "game/meta/ChampionshipController.h"

#include "game/app/Currency.h"
#include "game/app/IndicationShowPopup.h"
#include "game/meta/TournamentFinishPopup.h"
#include "game/meta/testing/MetaTestSupport.h"
#include "game/services/AnalyticCore.h"
#include "platform/sdk/RecordingProductAnalytics.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupManager.h"

#include <gtest/gtest.h>

namespace {

using namespace Corvel;
using MetaTesting::Json;

// Runs one controller with templates built in code instead of a scene. Server replies are written
// by hand through AnswerGet and AnswerFinish, so a test decides when each answer arrives and can
// look at the state in between.
class ChampionshipTest : public MetaTesting::MetaTest {
protected:
    ChampionshipTest() {
        // The shared analytics and the preference are both in place before AnalyticCore is
        // created, so it finds them at whatever point of its start-up it reads them.
        Sdk::ProductAnalytics::SetShared(analytics);
        world.prefs().SetInt(AnalyticCore::USE_AMPLITUDE_KEY, 1);
        world.engine().CreateObject("AnalyticCore").AddComponent<AnalyticCore>();
        // The start popup has no content here; the tests only look at its name among the opened
        // popups.
        PopupManager::Of(world.engine()).Register(ChampionshipController::START_POPUP, [](Popup&) {});
        auto& object = world.engine().CreateObject("Championship");
        controller = &object.AddComponent<ChampionshipController>();
        // The builder runs when the controller instantiates the template, that is, on a finished
        // reply. Assigning the templates after AddComponent is early enough, because no reply is
        // answered before the constructor ends.
        controller->finishPopup = PopupTemplate("FinishPopup", [](Popup& popup) {
            auto& finish = popup.gameObject().AddComponent<TournamentFinishPopup>();
            finish.userPlaceText = &GameObject::Create("Place", &popup.gameObject()).AddComponent<Text>();
            finish.userRewardText = &GameObject::Create("Reward", &popup.gameObject()).AddComponent<Text>();
            finish.userCoinsText = &GameObject::Create("Coins", &popup.gameObject()).AddComponent<Text>();
            finish.collectButton = &GameObject::Create("Collect", &popup.gameObject()).AddComponent<Button>();
        });
        controller->championshipMovePopup = ObjectTemplate("Move", [this](GameObject& o) {
            o.AddComponent<Popup>();
            auto& indicator = o.AddComponent<IndicationShowPopup>();
            indicator.userPlaceText = &GameObject::Create("Place", &o).AddComponent<Text>();
            indicator.arrowUpObject = &GameObject::Create("Up", &o);
            indicator.arrowDownObject = &GameObject::Create("Down", &o);
            // Both arrows start switched off, so the one found active afterwards was switched on
            // by the indicator's Show.
            indicator.arrowUpObject->SetActive(false);
            indicator.arrowDownObject->SetActive(false);
            // Each instantiated indicator is noted here, which lets a test count them and read
            // their labels; an empty list means that none was shown.
            indicators.push_back(&indicator);
        });
        ChampionshipController::OnChampUserPlaceUpdated +=
            Event<int>::Make(this, nullptr, [this](int place) { placeEvents.push_back(place); });
        // These frames let the controller's waiting routine see the action module and send its
        // first "champ.get". Each test therefore starts with one unanswered request, which its
        // first AnswerGet answers.
        world.RunFrames(2);
    }
    ~ChampionshipTest() override {
        // The event is static and outlives the fixture. Without this the handler would stay
        // subscribed with a dangling `this` and be called in the next test.
        ChampionshipController::OnChampUserPlaceUpdated.RemoveOwner(this);
        Sdk::ProductAnalytics::SetShared(nullptr);
    }

    // Answers the last "champ.get" with a state and a place.
    void AnswerGet(const std::string& code, int state, int place) {
        // Takes the newest request, so a test that wants another reply has to call
        // GetChampionshipData first. The ASSERT leaves only this helper, not the test that called
        // it.
        auto gets = Sent("action.run", "champ.get");
        ASSERT_FALSE(gets.empty());
        gets.back()->Answer(code, Json(R"({"state":)" + std::to_string(state) + R"(,"place":)" +
                                       std::to_string(place) + R"(,"timeLeft":60,"players":[],"infos":[]})"));
    }
    // `which` counts the "champ.finish" requests from the oldest, 0 being the first, so that a
    // test with two open requests can answer each of them.
    void AnswerFinish(const std::string& code, int reward, int place, std::size_t which = 0) {
        auto finishes = Sent("action.run", "champ.finish");
        ASSERT_GT(finishes.size(), which);
        finishes[which]->Answer(code, Json(R"({"reward":)" + std::to_string(reward) + R"(,"place":)" +
                                           std::to_string(place) + "}"));
    }
    TournamentFinishPopup* Finish() const { return controller->_finishPopupInstance.Get(); }
    std::size_t Count(const std::string& event) const {
        const auto names = analytics->EventNames();
        return static_cast<std::size_t>(std::count(names.begin(), names.end(), event));
    }
    std::string Label(const Ref<Text>& text) const { return text ? text->GetText() : "<none>"; }

    std::shared_ptr<Sdk::RecordingProductAnalytics> analytics =
        std::make_shared<Sdk::RecordingProductAnalytics>(std::make_shared<Sdk::Recorder>());
    ChampionshipController* controller = nullptr;
    std::vector<IndicationShowPopup*> indicators;
    std::vector<int> placeEvents;
};

TEST_F(ChampionshipTest, AtStartTheControllerAsksOnceWhenTheGameApiIsThere) {
    EXPECT_EQ(ChampGets(), 1u);
    EXPECT_EQ(ChampionshipController::Instance(), controller);
    // A second controller goes away at once and asks nothing.
    world.engine().CreateObject("Second").AddComponent<ChampionshipController>();
    world.RunFrames(2);
    EXPECT_EQ(ChampionshipController::Instance(), controller);
    EXPECT_EQ(ChampGets(), 1u);
    // The instance is cleared with its object.
    GameObject::Destroy(&controller->gameObject());
    world.RunFrame();
    EXPECT_EQ(ChampionshipController::Instance(), nullptr);
}

// The table drives one controller through replies that differ in code, state and earlier place.
// The last four columns are the expected flag, place event, indicator and arrow direction; `up`
// matters only where an indicator is expected.
TEST_F(ChampionshipTest, EachReplyChangesTheStoredPlaceTheSwitchAndTheIndicatorByItsStateAndCode) {
    struct Case {
        const char* name;
        int placeBefore;
        std::string code;
        int state, place;
        int placeAfter;
        bool enabled, event, indicator, up;
    };
    const Case cases[] = {
        {"first running reply", 0, "ok", 1, 7, 7, true, true, false, false},
        {"same place", 7, "ok", 1, 7, 7, true, true, false, false},
        {"7 to 5 moves up", 7, "ok", 1, 5, 5, true, true, true, true},
        {"5 to 7 moves down", 5, "ok", 1, 7, 7, true, true, true, false},
        {"collected: place only", 5, "ok", 3, 9, 9, true, true, false, false},
        {"unknown state: place only", 5, "ok", 0, 4, 4, true, true, false, false},
        {"switched off", 5, "eventLocked", 1, 2, 5, false, false, false, false},
        {"module off", 5, "champTour.moduleDisabled", 1, 2, 5, false, false, false, false},
        {"other error", 5, "serverError", 1, 2, 5, true, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The earlier place is written directly, so no case depends on the one before it.
        controller->UserPlace = c.placeBefore;
        // Starting from true makes the error cases distinct: the two switch-off codes must turn
        // the flag off, while "serverError" must leave it on.
        controller->ChampinshipIsEnable = true;
        indicators.clear();
        placeEvents.clear();
        controller->GetChampionshipData();
        AnswerGet(c.code, c.state, c.place);
        EXPECT_EQ(controller->UserPlace, c.placeAfter);
        EXPECT_EQ(controller->ChampinshipIsEnable, c.enabled);
        // The event carries the place of the reply. Error replies must raise nothing, even though
        // the reply they come with holds place 2.
        EXPECT_EQ(placeEvents, c.event ? std::vector<int>{c.place} : std::vector<int>{});
        ASSERT_EQ(indicators.size(), c.indicator ? 1u : 0u);
        if (c.indicator) {
            EXPECT_EQ(indicators[0]->userPlaceText->GetText(), std::to_string(c.place));
            EXPECT_EQ(indicators[0]->arrowUpObject->ActiveSelf(), c.up);
            EXPECT_EQ(indicators[0]->arrowDownObject->ActiveSelf(), !c.up);
        }
    }
}

TEST_F(ChampionshipTest, TheStartPopupFollowsOnlyARunningTournamentAfterACollectedPrize) {
    AnswerGet("ok", 1, 3);  // the first running tournament after launch: no start popup
    EXPECT_TRUE(PopupManager::Of(world.engine()).OpenedNames().empty());
    // Stands in for a collected prize, after which the finish popup sets this flag.
    controller->ChampionshipIsFinished = true;
    controller->GetChampionshipData();
    AnswerGet("ok", 2, 3);  // still finished: stays armed
    EXPECT_TRUE(controller->ChampionshipIsFinished);
    controller->GetChampionshipData();
    AnswerGet("ok", 1, 3);
    EXPECT_EQ(PopupManager::Of(world.engine()).OpenedNames(), std::vector<std::string>{"TournamentStartPopup"});
    EXPECT_EQ(Count("Championship begin"), 1u);
    EXPECT_FALSE(controller->ChampionshipIsFinished);
    // The flag was used up by the previous reply, so a second running reply must leave the count
    // of opened popups at one.
    controller->GetChampionshipData();
    AnswerGet("ok", 1, 3);
    EXPECT_EQ(PopupManager::Of(world.engine()).OpenedNames().size(), 1u);
}

// Follows the popup from creation to display: it exists as soon as the reply is handled, but
// becomes visible only after the prize table has loaded, because the reward label needs the
// table's row. Place 2 then gives 300.
TEST_F(ChampionshipTest, AFinishedTournamentOpensOneFinishPopupWithThePlaceAndItsPrizeOnceTheTableIsThere) {
    Currency::Instance()->Set(100);
    AnswerGet("ok", 2, 2);
    ASSERT_NE(Finish(), nullptr);
    world.RunFrames(3);
    // The prize table is not there yet: the popup waits hidden.
    EXPECT_FALSE(Finish()->GetComponent<Popup>()->IsVisible());
    LoadPrizes({{1, 500}, {2, 300}});
    world.Advance(0.5);
    auto* popup = Finish()->GetComponent<Popup>();
    EXPECT_TRUE(popup->IsVisible());
    EXPECT_EQ(Label(Finish()->userPlaceText), "2");
    EXPECT_EQ(Label(Finish()->userRewardText), "300");
    EXPECT_EQ(Label(Finish()->userCoinsText), "100");

    // While it is there, further finished replies change nothing but raise the place.
    placeEvents.clear();
    controller->GetChampionshipData();
    AnswerGet("ok", 2, 4);
    EXPECT_EQ(Finish()->GetComponent<Popup>(), popup);
    // The reply with place 4 ends at the open popup, before the line that stores the place, so
    // UserPlace keeps the 2 of the first reply. The event was raised earlier in the method and
    // does carry the 4.
    EXPECT_EQ(controller->UserPlace, 2);
    EXPECT_EQ(placeEvents, std::vector<int>{4});
}

// Starts each test with the finish popup already open for place 1, with a prize of 4 and 100
// coins. The small prize keeps the count-up short enough to compare label by label.
class FinishPopupTest : public ChampionshipTest {
protected:
    FinishPopupTest() {
        Currency::Instance()->Set(100);
        LoadPrizes({{1, 4}, {2, 2}});
        AnswerGet("ok", 2, 1);
        world.Advance(0.5);
    }
    // The coin label's texts over the frames until the popup has closed.
    std::vector<std::string> CoinsUntilClosed() {
        // The list starts with the text shown now and grows only when the text changes, so frames
        // with an unchanged label add nothing. The limit of 300 frames ends the loop if the popup
        // stays visible.
        std::vector<std::string> shown{Label(Finish()->userCoinsText)};
        auto* popup = Finish()->GetComponent<Popup>();
        for (int frame = 0; frame < 300 && popup->IsVisible(); ++frame) {
            world.RunFrame();
            const auto text = Label(Finish()->userCoinsText);
            if (shown.back() != text) shown.push_back(text);
        }
        return shown;
    }
};

// Follows one collection from the press to the closed popup. The balance jumps by the whole reward
// when the answer arrives, from 100 to 104, while the label catches up one coin at a time and the
// reward label ends at 0.
TEST_F(FinishPopupTest, CollectingCreditsTheServersRewardOnlyAfterItsOkAndCountsItIntoTheCoinLabel) {
    Finish()->OnButtonClick();
    EXPECT_EQ(Sent("action.run", "champ.finish").size(), 1u);
    // One request comes from the controller's start and the second from the press.
    EXPECT_EQ(ChampGets(), 2u);  // the state is asked again at once
    EXPECT_FALSE(Finish()->collectButton->IsInteractable());
    // Nothing is shown or credited before the server's answer, and a second press sends nothing.
    world.Advance(3.0);
    EXPECT_EQ(Label(Finish()->userCoinsText), "100");
    EXPECT_EQ(Currency::Instance()->Count(), 100);
    Finish()->OnButtonClick();
    EXPECT_EQ(Sent("action.run", "champ.finish").size(), 1u);

    AnswerFinish("ok", 4, 1);
    EXPECT_EQ(Currency::Instance()->Count(), 104);
    EXPECT_TRUE(controller->ChampionshipIsFinished);
    EXPECT_EQ(Count("ChampionshipFinished"), 1u);
    const auto shown = CoinsUntilClosed();
    EXPECT_EQ(shown, (std::vector<std::string>{"100", "101", "102", "103", "104"}));
    EXPECT_EQ(Label(Finish()->userRewardText), "0");
    EXPECT_FALSE(Finish()->GetComponent<Popup>()->IsVisible());

    // A second "ok" for the same popup credits nothing.
    Finish()->UserAddReward("ok", 4, 1);
    EXPECT_EQ(Currency::Instance()->Count(), 104);
}

// An "ok" counts as collected even when it brings no coins: the flag for the next start popup is
// set, but the balance and the analytics event are left out.
TEST_F(FinishPopupTest, ARewardOfZeroArmsTheStartPopupWithoutCoinsOrEvent) {
    Finish()->OnButtonClick();
    AnswerFinish("ok", 0, 1);
    EXPECT_EQ(Currency::Instance()->Count(), 100);
    EXPECT_EQ(Count("ChampionshipFinished"), 0u);
    EXPECT_TRUE(controller->ChampionshipIsFinished);
    EXPECT_EQ(CoinsUntilClosed().back(), "100");
}

TEST_F(FinishPopupTest, AFailedCollectionCreditsNothingAndClosesThePopup) {
    Finish()->OnButtonClick();
    // The failed answer still names a reward of 4, which shows that the error code decides about
    // the credit and not the number.
    AnswerFinish("champTour.notFinished", 4, 1);
    EXPECT_EQ(Currency::Instance()->Count(), 100);
    EXPECT_FALSE(controller->ChampionshipIsFinished);
    EXPECT_EQ(CoinsUntilClosed().back(), "100");
    // The reward label keeps its 4, where a successful collection counts it down to 0.
    EXPECT_EQ(Label(Finish()->userRewardText), "4");
    EXPECT_EQ(Count("ChampionshipFinished"), 0u);
}

TEST_F(FinishPopupTest, APressWithoutAnswerMayBeMadeAgainAndTheLateAnswersCreditOnce) {
    Finish()->OnButtonClick();
    // Just past the waiting time the button works again although no answer has come, so the second
    // press sends a request while the first is still open.
    world.Advance(TournamentFinishPopup::REPLY_WAIT_SECONDS + 0.5);
    EXPECT_TRUE(Finish()->collectButton->IsInteractable());
    Finish()->OnButtonClick();
    ASSERT_EQ(Sent("action.run", "champ.finish").size(), 2u);
    AnswerFinish("ok", 4, 1, 0);
    // Both answers say "ok" with 4 coins, yet only one may count: 104, not 108.
    AnswerFinish("ok", 4, 1, 1);
    EXPECT_EQ(Currency::Instance()->Count(), 104);
}

// The credit must not depend on the popup that sent the request. Once its object is destroyed the
// controller's Ref reads as null, and the answer still has to reach the balance and the flag.
TEST_F(FinishPopupTest, ThePrizeIsCreditedWhenThePopupIsGoneBeforeTheAnswer) {
    Finish()->OnButtonClick();
    GameObject::Destroy(&Finish()->gameObject());
    world.RunFrame();
    EXPECT_EQ(Finish(), nullptr);
    AnswerFinish("ok", 4, 1);
    EXPECT_EQ(Currency::Instance()->Count(), 104);
    EXPECT_TRUE(controller->ChampionshipIsFinished);
    // The next finished reply makes a new popup.
    controller->GetChampionshipData();
    AnswerGet("ok", 2, 1);
    // The empty Ref is what lets OnChampGet open a popup again.
    EXPECT_NE(Finish(), nullptr);
}

}  // namespace
