// The championship page: rows from a reply, the title's time text and its plural words in both
// languages, the timer that asks again at the end, and the end panel of a finished tournament.
#include "game/meta/ChampionshipPageController.h"

#include "game/meta/AvatarSprites.h"
#include "game/meta/ChampionshipUserItem.h"
#include "game/meta/PluralRule.h"
#include "backend/api/UserData.h"
#include "game/meta/testing/MetaTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace Corvel;
using MetaTesting::Json;

// ThreeForms looks at the last digits: an ending of 1 gives form 1 and endings 2 to 4 give form 2,
// except that 11 to 14 and everything else give form 3. So 21 and 101 take form 1, 122 takes form
// 2, but 111, 112 and 114 take form 3. OneOther gives form 1 for exactly 1 and form 2 otherwise,
// which is why 0, 21 and 101 expect 2 in the last column.
TEST(PluralRuleTest, CountsTakeTheirFormByTheLanguagesRule) {
    struct Case {
        long long n;
        int threeForms, oneOther;
    };
    const Case cases[] = {
        {0, 3, 2},   {1, 1, 1},   {2, 2, 2},   {4, 2, 2},   {5, 3, 2},   {11, 3, 2},  {12, 3, 2},
        {14, 3, 2},  {20, 3, 2},  {21, 1, 2},  {22, 2, 2},  {24, 2, 2},  {25, 3, 2},  {30, 3, 2},
        {31, 1, 2},  {101, 1, 2}, {111, 3, 2}, {112, 3, 2}, {114, 3, 2}, {122, 2, 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PluralRule::Form(c.n, PluralRule::Rule::ThreeForms), c.threeForms) << c.n;
        EXPECT_EQ(PluralRule::Form(c.n, PluralRule::Rule::OneOther), c.oneOther) << c.n;
    }
}

// Builds the page by hand, without a scene, and answers its requests with written replies. The
// tests share one pattern: Show sends a request, AnswerLastGet replies to it, and the texts and
// panels are then read back.
class ChampionshipPageTest : public MetaTesting::MetaTest {
protected:
    ChampionshipPageTest() {
        controller = &world.engine().CreateObject("Championship").AddComponent<ChampionshipController>();
        auto& avatars = world.engine().CreateObject("Avatars").AddComponent<AvatarSprites>();
        // The number of sprites matters: the avatar for an id is picked modulo this count, and a
        // later test expects avatar3 for id 12 out of five.
        for (int i = 0; i < 5; ++i) {
            auto sprite = std::make_shared<Sprite>();
            sprite->name = "avatar" + std::to_string(i + 1);
            avatars.sprites.push_back(sprite);
        }
        auto& pageObject = world.engine().CreateObject("ChampionshipPage");
        // The page object stays inactive until every reference below is set, and two frames run
        // after it is activated, so a test body starts with a complete page.
        pageObject.SetActive(false);
        page = &pageObject.AddComponent<ChampionshipPageController>();
        page->container = &GameObject::Create("Container", &pageObject);
        page->container->SetActive(false);
        page->championshipScroller = &page->container->AddComponent<RecyclingListView>();
        page->championshipScroller->viewSize = 850;
        page->preloader = &GameObject::Create("Preloader", &pageObject);
        page->leadersButton = &GameObject::Create("Switch", &pageObject);
        page->championshipEnd = &GameObject::Create("End", &pageObject);
        page->ChampOnTitle = &GameObject::Create("Title", &pageObject).AddComponent<Text>();
        // The item's fields are set directly, so the child names serve only the tests: RowText and
        // the checks on Avatar and Own find children by these strings, and a renamed child must be
        // renamed there too.
        page->itemTemplate = CellTemplate{"Row", [](GameObject& cell) {
                                              auto& item = cell.AddComponent<ChampionshipUserItem>();
                                              item.placeText = &GameObject::Create("Place", &cell).AddComponent<Text>();
                                              item.nameText = &GameObject::Create("Name", &cell).AddComponent<Text>();
                                              item.scoreText = &GameObject::Create("Score", &cell).AddComponent<Text>();
                                              item.coinText = &GameObject::Create("Coins", &cell).AddComponent<Text>();
                                              item.avatarImage = &GameObject::Create("Avatar", &cell).AddComponent<Image>();
                                              item.userBackground = &GameObject::Create("Own", &cell);
                                          }};
        pageObject.SetActive(true);
        world.RunFrames(2);
    }
    // Answers the newest champ.get. The controller sends requests of its own as well, so call this
    // right after the Show whose request is meant. A failed ASSERT leaves only this helper, not
    // the calling test.
    void AnswerLastGet(const std::string& code, const std::string& json) {
        auto gets = Sent("action.run", "champ.get");
        ASSERT_FALSE(gets.empty());
        gets.back()->Answer(code, Json(json));
    }
    std::string Title() const { return page->ChampOnTitle->GetText(); }
    // Reads the text of a row's cell, not the page's data. An index without a cell gives "<no
    // row>", so a missing row shows up as a text mismatch. The child must be one of the four with
    // a Text: Place, Name, Score or Coins.
    std::string RowText(int dataIndex, const char* child) const {
        auto* cell = page->championshipScroller->CellAt(dataIndex);
        return cell ? cell->gameObject().Find(child)->GetComponent<Text>()->GetText() : "<no row>";
    }

    // Both point at components of objects that belong to the world; the fixture does not delete
    // them.
    ChampionshipController* controller = nullptr;
    ChampionshipPageController* page = nullptr;
};

// With words on, only the largest unit is named: a day, an hour and 61 seconds read "1 day". Below
// one hour there are no words and both languages give the same minutes and seconds, so 3599 reads
// "59:59".
TEST_F(ChampionshipPageTest, TheTimeTextTakesTheLanguagesWordsAndFallsBackToMinutesAndSeconds) {
    struct Case {
        long long seconds;
        const char* english;
        const char* russian;
    };
    const long long day = 86400, hour = 3600;
    const Case cases[] = {
        {day + hour + 61, "1 day", "1 день"},      {2 * day, "2 days", "2 дня"},
        {11 * day, "11 days", "11 дней"},          {21 * day, "21 days", "21 день"},
        {hour, "1 hour", "1 час"},                 {12 * hour, "12 hours", "12 часов"},
        {22 * hour, "22 hours", "22 часа"},        {59 * 60 + 59, "59:59", "59:59"},
        {5 * 60 + 7, "05:07", "05:07"},            {0, "00:00", "00:00"},
    };
    for (const auto& c : cases) {
        // The formatter takes no language argument, so the current language has to be switched
        // before each call.
        UseLanguage("en");
        EXPECT_EQ(ChampionshipPageController::GetTextTimeFormat(c.seconds, true), c.english) << c.seconds;
        UseLanguage("ru");
        EXPECT_EQ(ChampionshipPageController::GetTextTimeFormat(c.seconds, true), c.russian) << c.seconds;
    }
    // With words off every unit is kept, two digits each, and the leading units that are zero are
    // left out: 93784 seconds give 01:02:03:04, and without the day 02:03:04.
    EXPECT_EQ(ChampionshipPageController::GetTextTimeFormat(day + 2 * hour + 3 * 60 + 4, false), "01:02:03:04");
    EXPECT_EQ(ChampionshipPageController::GetTextTimeFormat(2 * hour + 3 * 60 + 4, false), "02:03:04");
    EXPECT_EQ(ChampionshipPageController::GetTextTimeFormat(3 * 60 + 4, false), "03:04");
}

// The reply lists the player's own profile first and the others in table order, so row and profile
// indexes differ. With place 2, row 0 takes profile 1 (A), row 1 takes profile 0 (Own) and row 2
// takes profile 2 (B): rows above the player's shift by one, rows below keep their index.
TEST_F(ChampionshipPageTest, RowsTakeTheProfilesShiftedAroundThePlayersOwnWhichComesFirst) {
    struct Case {
        const char* name;
        const char* players;
        int place;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"player second", R"([{"id":5,"pts":30},{"id":0,"pts":20},{"id":9,"pts":10}])", 2, {"A", "Own", "B"}},
        {"player first", R"([{"id":0,"pts":30},{"id":5,"pts":20},{"id":9,"pts":10}])", 1, {"Own", "A", "B"}},
        {"player last", R"([{"id":5,"pts":30},{"id":9,"pts":20},{"id":0,"pts":10}])", 3, {"A", "B", "Own"}},
    };
    // Only places 1 and 2 have a prize, so the third row must show 0 coins rather than an empty
    // text.
    LoadPrizes({{1, 500}, {2, 300}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Show on an open page sends nothing, so the page is closed first to give each case a new
        // request to answer.
        page->Hide();
        page->Show();
        // Each entry of infos is a string that itself holds JSON, so its inner quotes stay escaped
        // inside the raw literal.
        AnswerLastGet("ok", std::string(R"({"state":1,"timeLeft":100,"place":)") + std::to_string(c.place) +
                                R"(,"players":)" + c.players +
                                R"(,"infos":["{\"first_name\":\"Own\"}","{\"first_name\":\"A\"}","{\"first_name\":\"B\"}"]})");
        world.RunFrames(2);
        ASSERT_EQ(page->Rows().size(), 3u);
        ASSERT_TRUE(page->Self.has_value());
        EXPECT_EQ(page->Self->Player.id, 0);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(RowText(i, "Name"), c.names[static_cast<std::size_t>(i)]) << i;
            EXPECT_EQ(RowText(i, "Place"), std::to_string(i + 1));
        }
        EXPECT_EQ(RowText(0, "Coins"), "500");
        EXPECT_EQ(RowText(1, "Coins"), "300");
        EXPECT_EQ(RowText(2, "Coins"), "0");
        // Places count from 1 and rows from 0. The neighbour index wraps round: for place 3 the
        // own row is 2 and the row checked as not highlighted is 0.
        const int own = c.place - 1;
        EXPECT_TRUE(page->championshipScroller->CellAt(own)->gameObject().Find("Own")->ActiveSelf());
        EXPECT_FALSE(page->championshipScroller->CellAt((own + 1) % 3)->gameObject().Find("Own")->ActiveSelf());
    }
}

// Four players come with a single profile. It belongs to the player's own row at place 3, that is
// row 2, and cannot be parsed; the other rows have no profile at all and get an empty PlayerInfo.
TEST_F(ChampionshipPageTest, AShortProfileListOrABrokenProfileLeavesRowsWithoutAName) {
    page->Show();
    AnswerLastGet("ok", R"({"state":1,"timeLeft":100,"place":3,"players":[{"id":5,"pts":3},{"id":9,"pts":2},)"
                        R"({"id":0,"pts":1},{"id":12,"pts":0}],"infos":["not json"]})");
    world.RunFrames(2);
    ASSERT_EQ(page->Rows().size(), 4u);
    EXPECT_EQ(page->Rows()[3].PlayerInfo, "");
    // The player's own row without a first name shows the player's name; the others pick an avatar
    // by id: 12 mod 5 + 1 = 3.
    EXPECT_EQ(RowText(2, "Name"), UserData::Instance()->GetUserName());
    auto* avatar = page->championshipScroller->CellAt(3)->gameObject().Find("Avatar")->GetComponent<Image>();
    ASSERT_NE(avatar->sprite, nullptr);
    EXPECT_EQ(avatar->sprite->name, "avatar3");
}

TEST_F(ChampionshipPageTest, TheTitleCountsDownAndTheEndAsksAgain) {
    page->Show();
    EXPECT_EQ(ChampGets(), 2u);  // the controller's own and the page's
    EXPECT_TRUE(page->preloader->ActiveSelf());
    page->Show();  // open already: nothing more
    EXPECT_EQ(ChampGets(), 2u);
    AnswerLastGet("ok", R"({"state":1,"timeLeft":62,"place":1,"players":[{"id":0,"pts":1}],"infos":["{}"]})");
    EXPECT_FALSE(page->preloader->ActiveSelf());
    EXPECT_TRUE(page->leadersButton->ActiveSelf());
    EXPECT_FALSE(page->championshipEnd->ActiveSelf());
    EXPECT_EQ(Title(), "Ends in 01:02");
    // 62 seconds less two whole ones leave 01:00; the extra 0.05 carries the clock past the second
    // tick.
    world.Advance(2.05);
    EXPECT_EQ(Title(), "Ends in 01:00");
    // 62.05 seconds have now passed in all, so the countdown of 62 has run out.
    world.Advance(60.0);
    EXPECT_EQ(ChampGets(), 3u);  // at 0 the page asks again
}

TEST_F(ChampionshipPageTest, AFinishedOrSwitchedOffTournamentShowsTheEndPanel) {
    // Set by hand, so the test can see whether a reply seen by the page clears the flag: the
    // finished one must leave it set and the running one must clear it.
    controller->ChampionshipIsFinished = true;
    page->Show();
    AnswerLastGet("ok", R"({"state":3,"timeLeft":7200,"place":4,"players":[],"infos":[]})");
    EXPECT_FALSE(page->leadersButton->ActiveSelf());
    EXPECT_TRUE(page->championshipEnd->ActiveSelf());
    EXPECT_EQ(Title(), "Next tournament in 2 hours");
    EXPECT_EQ(ChampGets(), 3u);  // the controller asks for itself
    EXPECT_TRUE(controller->ChampionshipIsFinished);
    EXPECT_EQ(controller->_finishPopupInstance.Get(), nullptr);

    page->Hide();
    page->Show();
    // A locked event carries no time, so the title falls back to the plain ending text while the
    // end panel stays up.
    AnswerLastGet("eventLocked", R"({})");
    EXPECT_TRUE(page->championshipEnd->ActiveSelf());
    EXPECT_EQ(Title(), "The tournament is over");

    // A running tournament seen by the page disarms the start popup.
    page->Hide();
    page->Show();
    // A running state with no time left still counts as running for the flag, though the title
    // already says it is over.
    AnswerLastGet("ok", R"({"state":1,"timeLeft":0,"place":1,"players":[{"id":0,"pts":1}],"infos":["{}"]})");
    EXPECT_FALSE(controller->ChampionshipIsFinished);
    EXPECT_EQ(Title(), "The tournament is over");
}

TEST_F(ChampionshipPageTest, AFailedReplyHidesThePreloaderAndRaisesPlaceZero) {
    std::vector<int> places;
    // The event is static and the handler holds a reference to the local list, so the handler is
    // removed by its owner before the test ends.
    ChampionshipController::OnChampUserPlaceUpdated +=
        Event<int>::Make(this, nullptr, [&places](int place) { places.push_back(place); });
    page->Show();
    AnswerLastGet("serverError", R"({})");
    ChampionshipController::OnChampUserPlaceUpdated.RemoveOwner(this);
    EXPECT_FALSE(page->preloader->ActiveSelf());
    // The failure must be announced exactly once; a second event would make the list longer.
    EXPECT_EQ(places, std::vector<int>{0});
    EXPECT_TRUE(page->Rows().empty());
}

}  // namespace
