// The leaderboard: the controller's own record and place, the page's portions of 80 around the
// player, the sparse rows, the rows' names and avatars, and the Leaders/Me switch.
#include "game/meta/LeaderboardController.h"

#include "game/app/IndicationShowPopup.h"
#include "game/meta/AvatarSprites.h"
#include "game/meta/LeaderboardPageController.h"
#include "game/meta/LeaderboardUserItem.h"
#include "game/meta/ScrollPageButton.h"
#include "game/meta/testing/MetaTestSupport.h"
#include "game/services/TimestampUtil.h"
#include "platform/ui/Popup.h"

#include <gtest/gtest.h>

namespace {

using namespace Corvel;
using MetaTesting::Json;

// {"list":[places first..last], "self":{"id":7,"place":own}} with the period of January 5 to 12.
std::string Reply(int first, int last, int own) {
    // A first place of 0 gives an empty list, which is how a board without rows is played. Row ids
    // are 1000 + place, so place 81 has id 1081 and no row shares the own id 7.
    std::string list = "[";
    for (int p = first; first > 0 && p <= last; ++p)
        list += (p == first ? "" : ",") + std::string(R"({"id":)") + std::to_string(1000 + p) + R"(,"place":)" +
                std::to_string(p) + R"(,"score":)" + std::to_string(500 - p) + "}";
    return R"({"boardID":"levelsFinished","list":)" + list + R"(],"self":{"id":7,"place":)" + std::to_string(own) +
           R"(,"score":3},"startTS":1736035200,"endTS":1736640000})";
}

// Each test starts with one live controller whose first request has been sent but not answered,
// and chooses the reply itself. The page is built separately by MakePage, because whether the
// controller already has the own record decides which portion the page asks first.
class LeaderboardTest : public MetaTesting::MetaTest {
protected:
    LeaderboardTest() {
        // The avatar names expected in the row test depend on these five sprites, named avatar1 to
        // avatar5.
        auto& avatars = world.engine().CreateObject("Avatars").AddComponent<AvatarSprites>();
        for (int i = 0; i < 5; ++i) {
            auto sprite = std::make_shared<Sprite>();
            sprite->name = "avatar" + std::to_string(i + 1);
            avatars.sprites.push_back(sprite);
        }
        controller = &world.engine().CreateObject("Leaderboard").AddComponent<LeaderboardController>();
        // The template builds the popup in code and records each indicator made, so a test can
        // count how often one appeared. Setting it after AddComponent is early enough, as it is
        // read when a place reply comes.
        controller->leaderBoardMovePopup = ObjectTemplate("Move", [this](GameObject& o) {
            o.AddComponent<Popup>();
            auto& indicator = o.AddComponent<IndicationShowPopup>();
            indicator.userPlaceText = &GameObject::Create("Place", &o).AddComponent<Text>();
            indicator.arrowUpObject = &GameObject::Create("Up", &o);
            indicator.arrowDownObject = &GameObject::Create("Down", &o);
            // Both arrows start hidden, so an active one must have been turned on by Show.
            indicator.arrowUpObject->SetActive(false);
            indicator.arrowDownObject->SetActive(false);
            indicators.push_back(&indicator);
        });
        // Gives the waiting routine the frames it needs to find the leaderboard module and send
        // its request.
        world.RunFrames(2);
    }
    std::vector<const Brivo::Testing::SentRequest*> Gets() const { return Sent("leaderboard.get"); }
    int MinPlaceOf(const Brivo::Testing::SentRequest* request) const {
        return static_cast<int>(request->data->SafeGetValue<int>("minPlace", 0));
    }
    // Passing 1 skips the controller's own request at start and leaves those made for the page.
    std::vector<int> AskedMinPlaces(std::size_t from) const {
        std::vector<int> out;
        auto gets = Gets();
        for (std::size_t i = from; i < gets.size(); ++i) out.push_back(MinPlaceOf(gets[i]));
        return out;
    }
    void MakePage() {
        auto& pageObject = world.engine().CreateObject("LeaderboardPage");
        // Kept inactive while the fields are set, because Awake hands the page to the scroller and
        // needs that reference in place.
        pageObject.SetActive(false);
        page = &pageObject.AddComponent<LeaderboardPageController>();
        page->container = &GameObject::Create("Container", &pageObject);
        // Show returns at once if the container is already active, so it has to start closed.
        page->container->SetActive(false);
        page->leaderboardScroller = &page->container->AddComponent<RecyclingListView>();
        // Five rows of 170 fit into 850, so the middle of the view is 425 below its top.
        page->leaderboardScroller->viewSize = 850;
        page->preloader = &GameObject::Create("Preloader", &pageObject);
        page->leaderboardTitleText = &GameObject::Create("Title", &pageObject).AddComponent<Text>();
        // The score, avatar and background references stay empty, which the row view accepts.
        page->itemTemplate = CellTemplate{"Row", [](GameObject& cell) {
                                              auto& item = cell.AddComponent<LeaderboardUserItem>();
                                              item.placeText = &GameObject::Create("Place", &cell).AddComponent<Text>();
                                              item.nameText = &GameObject::Create("Name", &cell).AddComponent<Text>();
                                          }};
        pageObject.SetActive(true);
        world.RunFrames(2);
    }
    // The index of the row under the middle of the view: a scroll position of 41990 gives (41990 +
    // 425) / 170 = 249.5, cut to 249, which is place 250.
    int CentredRow() const {
        auto* list = page->leaderboardScroller.Get();
        return static_cast<int>((list->ScrollPosition() + list->viewSize / 2) / LeaderboardPageController::ROW_SIZE);
    }

    LeaderboardController* controller = nullptr;
    LeaderboardPageController* page = nullptr;
    std::vector<IndicationShowPopup*> indicators;
};

// Covers a board too small for the request from place 81: the reply has no rows, yet the record,
// the place and the period must be stored and the event raised once.
TEST_F(LeaderboardTest, AtStartTheControllerAsksFromPlace81AndAnEmptyOkReplyStillGivesTheOwnRecord) {
    ASSERT_EQ(Gets().size(), 1u);
    EXPECT_EQ(Gets()[0]->Json(),
              R"({"boardID":"levelsFinished","minPlace":81,"limit":80,"getSelf":true})");
    std::vector<int> raised;
    LeaderboardController::OnLeaderboardDataUpdated += Event<const LeaderboardController::Record&>::Make(
        this, nullptr, [&raised](const LeaderboardController::Record& r) { raised.push_back(r.place); });
    Gets()[0]->Answer("ok", Json(Reply(0, 0, 12)));  // fewer than 81 players: no rows
    // The event is static and outlives the test, while the handler refers to the local vector, so
    // it must be removed before the test ends.
    LeaderboardController::OnLeaderboardDataUpdated.RemoveOwner(this);
    ASSERT_TRUE(controller->Self.has_value());
    EXPECT_EQ(controller->UserPlace, 12);
    EXPECT_EQ(raised, std::vector<int>{12});
    ASSERT_TRUE(controller->LeaderboardStartDate.has_value());
    EXPECT_EQ(TimestampUtil::GetTimestamp(*controller->LeaderboardStartDate), 1736035200);
}

// The reply carries a full record on purpose, to show that the error code alone makes the
// controller ignore it.
TEST_F(LeaderboardTest, AnErrorReplyLeavesTheControllerWithoutARecord) {
    Gets()[0]->Answer("serverError", Json(Reply(81, 90, 85)));
    EXPECT_FALSE(controller->Self.has_value());
    EXPECT_EQ(controller->UserPlace, 0);
}

// Each case sets the known place by hand, answers one place request, and checks the stored place,
// the number of indicators and the arrow.
TEST_F(LeaderboardTest, ThePlaceAfterAWinMovesTheIndicatorOnlyWhenItChanged) {
    struct Case {
        int before, after;
        bool indicator, up;
    };
    // The cases are a first known place, no change, a drop from 10 to 12 and a climb from 12 to 3;
    // the last two show an indicator.
    for (const Case c : {Case{0, 10, false, false}, Case{10, 10, false, false}, Case{10, 12, true, false},
                         Case{12, 3, true, true}}) {
        controller->UserPlace = c.before;
        indicators.clear();
        controller->GetUserPlace();
        Sent("leaderboard.place").back()->Answer("ok", Json(R"({"place":)" + std::to_string(c.after) + "}"));
        EXPECT_EQ(controller->UserPlace, c.after);
        ASSERT_EQ(indicators.size(), c.indicator ? 1u : 0u) << c.before << "->" << c.after;
        if (c.indicator) {
            EXPECT_EQ(indicators[0]->userPlaceText->GetText(), std::to_string(c.after));
            EXPECT_EQ(indicators[0]->arrowUpObject->ActiveSelf(), c.up);
        }
    }
    // A failed request keeps the 3 left by the last case, although the reply names place 40.
    controller->GetUserPlace();
    Sent("leaderboard.place").back()->Answer("serverError", Json(R"({"place":40})"));
    EXPECT_EQ(controller->UserPlace, 3);
}

// The controller learns place 250 before the page exists, so the page can ask for the right
// portion straight away.
TEST_F(LeaderboardTest, WithTheOwnRecordKnownThePageAsksThePlayersPortionAndCentresTheRow) {
    Gets()[0]->Answer("ok", Json(Reply(81, 160, 250)));
    MakePage();
    page->Show();
    EXPECT_TRUE(page->preloader->ActiveSelf());
    // Place 250 is in portion 3, which begins at 3 * 80 + 1 = 241.
    EXPECT_EQ(AskedMinPlaces(1), std::vector<int>{241});
    Gets().back()->Answer("ok", Json(Reply(241, 320, 250)));
    EXPECT_FALSE(page->preloader->ActiveSelf());
    // Portion 3 was asked already; the list, reloaded at its top before the jump, asks for the
    // rows it showed there.
    EXPECT_EQ(AskedMinPlaces(1), (std::vector<int>{241, 1, 81}));
    // The count reaches the last place received, while the map holds 80 records: index 240 is
    // place 241, and index 100 has no record yet.
    EXPECT_EQ(page->RowCount(), 320);
    ASSERT_NE(page->RecordAt(249), nullptr);
    EXPECT_EQ(page->RecordAt(240)->place, 241);
    EXPECT_EQ(page->RecordAt(100), nullptr);
    // The jump to the player runs one frame after the reload, so the position is checked after the
    // frames have passed.
    world.RunFrames(2);
    EXPECT_EQ(CentredRow(), 249);
    EXPECT_EQ(page->leaderboardTitleText->GetText(), "January 5 - January 12");

    // Reopened, it asks nothing and scrolls back to the player.
    page->Hide();
    page->Show();
    // One second is longer than the half-second scroll, so the list has come to rest before the
    // check.
    world.Advance(1.0);
    // The four are the controller's first request and the three made while the page was first
    // open.
    EXPECT_EQ(Gets().size(), 4u);
    EXPECT_EQ(CentredRow(), 249);
}

// The controller's first request stays unanswered here, so the page has to learn the own place
// from its own first reply.
TEST_F(LeaderboardTest, WithoutTheOwnRecordThePageStartsAtTheTopAndLoadsThePortionsScrolledTo) {
    MakePage();
    page->Show();
    EXPECT_EQ(AskedMinPlaces(1), std::vector<int>{1});
    Gets().back()->Answer("ok", Json(Reply(1, 80, 250)));
    // The reply for places 1 to 80 names the own place 250, which makes the page ask for portion 3
    // without any scrolling.
    EXPECT_EQ(AskedMinPlaces(1), (std::vector<int>{1, 241}));
    Gets().back()->Answer("ok", Json(Reply(241, 320, 250)));
    world.RunFrames(2);
    // The rows between the two portions are hidden until scrolled to; then portions 1 and 2 (and
    // the next one) are asked.
    ASSERT_NE(page->leaderboardScroller->CellAt(249), nullptr);
    // Index 100 is in portion 1, so showing it asks from 81 and, for the portion after it, from
    // 161.
    page->leaderboardScroller->SetScrollPosition(100 * LeaderboardPageController::ROW_SIZE);
    auto* hidden = page->leaderboardScroller->CellAt(100);
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->gameObject().ActiveSelf());
    EXPECT_EQ(AskedMinPlaces(1), (std::vector<int>{1, 241, 81, 161}));
    page->leaderboardScroller->SetScrollPosition(170 * LeaderboardPageController::ROW_SIZE);
    EXPECT_EQ(AskedMinPlaces(1), (std::vector<int>{1, 241, 81, 161}));  // 161.. and 241.. are asked
}

// One reply mixes a good row, a negative place and a place of two billion, and gives the player
// that same far place.
TEST_F(LeaderboardTest, RowsAreKeptSparseAndAFarOrBrokenPlaceIsDropped) {
    MakePage();
    page->Show();
    Gets().back()->Answer("ok", Json(R"({"list":[{"id":3,"place":1},{"id":4,"place":-2},{"id":5,"place":2000000000}],)"
                                     R"("self":{"id":7,"place":2000000000}})"));
    // The one kept row has place 1, so the count comes from the own place, cut down to 100000.
    EXPECT_EQ(page->RowCount(), LeaderboardController::MAX_PLACE);
    EXPECT_NE(page->RecordAt(0), nullptr);
    // The last row counts towards the list but has no record, which shows that the gap was not
    // filled with entries.
    EXPECT_EQ(page->RecordAt(LeaderboardController::MAX_PLACE - 1), nullptr);
    // A portion past the board's end is never asked.
    EXPECT_FALSE(controller->RequestPortion(LeaderboardController::PortionOf(2000000000), nullptr));
}

// Runs one view through several records in turn, as a recycled row would be, and checks the name,
// picture and score text after each.
TEST_F(LeaderboardTest, ARowShowsItsNameAndAvatarByWhatItsProfileHolds) {
    auto& object = world.engine().CreateObject("Row");
    auto& item = object.AddComponent<LeaderboardUserItem>();
    item.nameText = &GameObject::Create("Name", &object).AddComponent<Text>();
    item.scoreText = &GameObject::Create("Score", &object).AddComponent<Text>();
    item.avatarImage = &GameObject::Create("Avatar", &object).AddComponent<Image>();
    struct Case {
        const char* name;
        int id;
        std::optional<std::string> info;
        float score;
        const char* shownName;
        const char* avatar;  // none: no picture
        const char* scoreText;
    };
    // The third case has both an avatar and a photo and expects the avatar, so no photo is loaded.
    // The blank name falls back to the default built from the record's id, as does the text that
    // cannot be parsed.
    const Case cases[] = {
        {"placeholder", 0, std::nullopt, 0, "-", nullptr, "0"},
        {"no info", 12, std::nullopt, 42, "User 12", "avatar3", "42"},
        {"chosen avatar", 8, R"({"name":"Ann","avatarID":3,"photoSmall":"http://127.0.0.1:1/p.png"})", 7.5f, "Ann",
         "avatar3", "7.5"},
        {"blank name", 9, R"({"name":"","avatarID":1})", 3, "User 9", "avatar1", "3"},
        {"not json", 14, "{broken", 1, "User 14", "avatar1", "1"},
    };
    for (const auto& c : cases) {
        Brivo::LeaderboardRecord record;
        record.id = c.id;
        record.place = 4;
        record.score = c.score;
        record.info = c.info;
        // A picture is set beforehand so that the placeholder case proves it was cleared and had
        // not merely been empty from the start.
        item.avatarImage->sprite = AvatarSprites::GetSprite(1);
        item.SetData(record);
        EXPECT_EQ(item.nameText->GetText(), c.shownName) << c.name;
        EXPECT_EQ(item.scoreText->GetText(), c.scoreText) << c.name;
        if (c.avatar) {
            ASSERT_NE(item.avatarImage->sprite, nullptr) << c.name;
            EXPECT_EQ(item.avatarImage->sprite->name, c.avatar) << c.name;
        } else {
            EXPECT_EQ(item.avatarImage->sprite, nullptr) << c.name;
        }
    }
}

// The label names where the next press goes: "Leaders" scrolls to the top and changes the label to
// "Me", and the next press goes back to the player's row.
TEST_F(LeaderboardTest, TheSwitchAlternatesBetweenTheTopAndThePlayersRow) {
    Gets()[0]->Answer("ok", Json(Reply(81, 160, 250)));
    MakePage();
    page->Show();
    Gets().back()->Answer("ok", Json(Reply(241, 320, 250)));
    world.RunFrames(2);
    auto& switchObject = GameObject::Create("Switch", &page->gameObject());
    // The button's references are filled in before the object is activated, as in MakePage.
    switchObject.SetActive(false);
    auto& button = switchObject.AddComponent<ScrollPageButton>();
    button.leadersButton = &switchObject.AddComponent<Button>();
    button.leadersButtonText = &GameObject::Create("Label", &switchObject).AddComponent<Text>();
    button.leadersButtonArrow = &GameObject::Create("Arrow", &switchObject);
    // A scale of 2 instead of 1 shows that the switch flips the sign and keeps the size: 2 becomes
    // -2, then 2 again.
    button.leadersButtonArrow->transform().localScale.x = 2;
    switchObject.SetActive(true);
    EXPECT_EQ(button.leadersButtonText->GetText(), "Leaders");

    button.leadersButton->Press();
    EXPECT_EQ(button.leadersButtonText->GetText(), "Me");
    EXPECT_FLOAT_EQ(button.leadersButtonArrow->transform().localScale.x, -2);
    // Lets the animated scroll finish; the list started at the player's row, so position 0 proves
    // that it moved.
    world.Advance(1.0);
    EXPECT_FLOAT_EQ(page->leaderboardScroller->ScrollPosition(), 0);

    button.leadersButton->Press();
    EXPECT_EQ(button.leadersButtonText->GetText(), "Leaders");
    EXPECT_FLOAT_EQ(button.leadersButtonArrow->transform().localScale.x, 2);
    world.Advance(1.0);
    // The animated scroll is placed by SCROLL_VIEW_OFFSET and not by the exact centring of
    // JumpToUsersPlace, so a neighbouring row is accepted.
    EXPECT_NEAR(CentredRow(), 249, 1);
}

}  // namespace
