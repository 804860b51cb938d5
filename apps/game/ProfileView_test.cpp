// The profile popup, the championship page, the leaderboard and the player plate drawn through
// the whole front end from recorded server replies, and checked by what their pixels mean.
#include "apps/game/ChampionshipView.h"
#include "apps/game/PlateView.h"
#include "apps/game/ProfileArt.h"
#include "apps/game/ProfileView.h"

#include "apps/frontend/TestScene.h"
#include "backend/api/UserData.h"
#include "backend/session/BrivoAuthCommunicator.h"
#include "game/app/Server.h"
#include "game/meta/ChampionshipController.h"
#include "game/meta/LeaderboardController.h"
#include "game/meta/LeaderboardPageController.h"
#include "game/meta/ProfilePopup.h"
#include "game/meta/UserPanel.h"
#include "game/meta/testing/MetaTestSupport.h"
#include "platform/ui/Popup.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Corvel;
using namespace Corvel::TestScene;
using MetaTesting::Json;

// 540 x 960: the 1080 x 1920 canvas at half scale. The popup's list shows from y 260 to 800 on
// the screen; a row is 85 pixels, its panel 75 around the row's middle.
constexpr int kWidth = 540, kHeight = 960;
constexpr int kListTop = 260, kRow = 85;
// The view's colours as bytes: the own row's 0.98, 0.8, 0.35 become 250, 204, 89. A colour changed
// in the view or the art has to be changed here too.
const Rgba kOwnRow{250, 204, 89}, kRowColour{252, 247, 235}, kPanel{237, 227, 199}, kGold{250, 194, 56},
    kCheckGreen{51, 178, 89};

// Screen y of a row's middle in an unscrolled list, counting from 0: row 2 gives 260 + 170 + 42 =
// 472.
int RowMiddle(int row) { return kListTop + kRow * row + kRow / 2; }

// Runs the front end without a window on the test world's engine. Tests answer the recorded
// requests, step frames by hand and then look at the captured pixels and the drawn texts.
class ProfileViewTest : public MetaTesting::MetaTest {
protected:
    ProfileViewTest() {
        std::string error;
        front = OpenHeadless(world.engine(), kWidth, kHeight, error);
        EXPECT_NE(front, nullptr) << error;
        parts = ChampionshipView::Build(world.engine());
        Frames(2);
    }
    // A frame is a sixtieth of a second, so 60 of them let one second of animation pass.
    void Frames(int n) {
        for (int i = 0; i < n; ++i) front->Step(1.0 / 60);
    }
    // Steps three frames before capturing, so that answers and clicks given just before have
    // reached the picture.
    RgbaImage Shot(const std::string& name) {
        Frames(3);
        auto image = front->Capture();
        KeepForViewing(image, "Profile-" + name);
        return image;
    }
    // The flags are set before any frame is stepped, so they are in place when the popup's first
    // frame runs. With both false the profile tab is shown.
    ProfilePopup& Open(bool leaderboard, bool championship) {
        auto* popup = ProfileView::Template().Instantiate();
        popup->Show(false);
        auto* profile = popup->FindFirst<ProfilePopup>();
        profile->showLeaderboardOnStart = leaderboard;
        profile->showChampionshipOnStart = championship;
        Frames(2);
        return *profile;
    }
    std::vector<std::string> Texts() const { return DrawnTexts(*front); }
    // Compares whole labels, so looking for "P1" is not satisfied by "P10".
    bool Shows(const std::string& text) const {
        const auto texts = Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    std::unique_ptr<FrontEnd> front;
    ChampionshipView::Parts parts;
};

TEST_F(ProfileViewTest, TheChampionshipPageShowsTheParticipantsWithTheOwnRowInGoldAndTheTimeLeft) {
    // Prizes for the first three places; their amounts are looked for among the drawn texts below.
    LoadPrizes({{1, 500}, {2, 300}, {3, 100}});
    Open(false, true);
    auto gets = Sent("action.run", "champ.get");
    ASSERT_EQ(gets.size(), 2u);  // the controller's own, then the page's
    // The player is the entry with id 0, in third place, so row 2 must be gold. The time left of
    // 180000 seconds is 2.08 days, shown as 2 days.
    gets.back()->Answer("ok", Json(R"({"state":1,"timeLeft":180000,"place":3,)"
                                   R"("players":[{"id":11,"pts":90},{"id":12,"pts":70},{"id":0,"pts":55},)"
                                   R"({"id":13,"pts":40},{"id":14,"pts":20}],)"
                                   R"("infos":["{}","{\"first_name\":\"Ann\"}","{\"first_name\":\"Boris\"}",)"
                                   R"("{\"first_name\":\"Vera\"}","{\"first_name\":\"Gleb\"}"]})"));
    auto image = Shot("championship");
    // Samples a strip 300 by 30 around the row's middle. A share of 0.6 is enough because names
    // and numbers cover part of it.
    EXPECT_GT(ShareNear(image, 120, RowMiddle(2) - 15, 300, 30, kOwnRow, 25), 0.6);  // the player's row
    EXPECT_LT(ShareNear(image, 120, RowMiddle(0) - 15, 300, 30, kOwnRow, 25), 0.05);
    EXPECT_GT(ShareNear(image, 120, RowMiddle(0) - 15, 300, 30, kRowColour, 12), 0.6);  // the first row
    EXPECT_TRUE(Shows("Ends in 2 days"));
    for (const char* text : {"Ann", "Boris", "Vera", "Gleb", "500", "300", "100", "90", "55"})
        EXPECT_TRUE(Shows(text)) << text;
    EXPECT_TRUE(Shows(UserData::Instance()->GetUserName()));
    // Each row has its avatar face: the third row's is the player's chosen one.
    const int chosen = UserData::Instance()->avatarID();
    const Color c = ProfileArt::AvatarBackground(chosen);
    const Rgba face{static_cast<int>(c.r * 255), static_cast<int>(c.g * 255), static_cast<int>(c.b * 255)};
    // The row's avatar is centred 145 pixels left of the middle. The patch starts 28 left of and
    // above that centre, to meet the disc's background and not the face.
    EXPECT_GT(ShareNear(image, 270 - 145 - 28, RowMiddle(2) - 28, 8, 8, face, 30), 0.5);
}

TEST_F(ProfileViewTest, TheLeaderboardCentresThePlayersRowAndTheSwitchScrollsToTheTop) {
    // Set before the answers, whose own entry has id 77, so that the player is recognised in them.
    Brivo::BrivoCommunicator::Instance()->Auth()->SetUserID(77);
    // Answers the request sent before the popup opens, so the player's place, 30, is known by the
    // time the page asks for its own list.
    Sent("leaderboard.get")[0]->Answer(
        "ok", Json(R"({"list":[],"self":{"id":77,"place":30},"startTS":1736035200,"endTS":1736640000})"));
    Open(true, false);
    auto gets = Sent("leaderboard.get");
    ASSERT_EQ(gets.size(), 2u);
    EXPECT_EQ(gets.back()->data->SafeGetValue<int>("minPlace", 0), 1);
    std::string list;
    // Eighty places, with names P1 to P80 and falling scores. Ids are 100 plus the place, except
    // 77 at place 30, so no other row can pass for the player's.
    for (int p = 1; p <= 80; ++p)
        list += (p == 1 ? "" : ",") + std::string(R"({"id":)") + std::to_string(p == 30 ? 77 : 100 + p) +
                R"(,"place":)" + std::to_string(p) + R"(,"score":)" + std::to_string(400 - p) +
                R"(,"info":"{\"name\":\"P)" + std::to_string(p) + R"(\"}"})";
    gets.back()->Answer("ok", Json(R"({"list":[)" + list + R"(],"self":{"id":77,"place":30},"startTS":1736035200,"endTS":1736640000})"));
    auto centred = Shot("leaderboard");
    // Row 30, the player's, is centred in the list (its middle at the list's middle, y 530) in
    // gold between the light rows.
    EXPECT_GT(ShareNear(centred, 120, 530 - 15, 300, 30, kOwnRow, 25), 0.6);
    // One row is 85 pixels, so the row above the centre has its middle at 445 and must be light.
    EXPECT_GT(ShareNear(centred, 120, 530 - kRow - 15, 300, 30, kRowColour, 12), 0.6);
    EXPECT_TRUE(Shows("P29"));
    EXPECT_TRUE(Shows("P31"));
    // The list is 540 pixels high and holds little more than six rows, so with row 30 in the
    // middle the first is far outside.
    EXPECT_FALSE(Shows("P1"));
    // The two timestamps are 604800 seconds apart, which is seven days.
    EXPECT_TRUE(Shows("January 5 - January 12"));
    // The switch names where it leads: "Leaders" while the player's row is centred, "Me" once the
    // list is at the top.
    EXPECT_TRUE(Shows("Leaders"));

    auto* list0 = world.engine().FindFirstOfType<LeaderboardPageController>();
    ASSERT_NE(list0, nullptr);
    // A click on the switch at the foot of the page. Press and release fall in different frames,
    // and the 60 frames after them give the scrolling time to finish.
    front->Input().MouseMove({270, 870});
    front->Input().MouseDown({270, 870});
    Frames(1);
    front->Input().MouseUp({270, 870});
    Frames(60);
    auto top = Shot("leaderboard-top");
    EXPECT_TRUE(Shows("P1"));
    EXPECT_TRUE(Shows("Me"));
    EXPECT_FALSE(Shows("P30"));
}

TEST_F(ProfileViewTest, TheProfileTabShowsTheAvatarsAndMarksTheChosenOne) {
    Open(false, false);
    auto loading = Shot("profile-loading");
    EXPECT_TRUE(Shows("Profile"));
    // Stands in for the server's attributes having arrived; the faces are checked only after this.
    Server::Instance()->AttrebutesRecieved = true;
    Frames(2);
    auto image = Shot("profile");
    // Eight faces in two rows of four, each on its own colour; 190 canvas units apart by 220.
    for (int n = 1; n <= ProfileArt::AVATAR_COUNT; ++n) {
        const int column = (n - 1) % 4, row = (n - 1) / 4;
        // Half the canvas offsets from (270, 540), since the panel and the content together sit
        // 120 canvas units below the screen's middle. Avatar 6 comes out at (215, 415).
        const int x = 270 + (-330 + 220 * column) / 2, y = 540 - (480 - 230 * row) / 2;
        const Color c = ProfileArt::AvatarBackground(n);
        const Rgba face{static_cast<int>(c.r * 255), static_cast<int>(c.g * 255), static_cast<int>(c.b * 255)};
        // The patch lies 36 to 30 pixels left of the centre. The disc's radius is 47 and the
        // widest hair reaches 27, so this is plain background for long-haired avatars too.
        EXPECT_GT(ShareNear(image, x - 36, y - 4, 6, 8, face, 30), 0.5) << n;
    }
    EXPECT_TRUE(Shows("Log in with Facebook"));
    EXPECT_TRUE(Shows(UserData::Instance()->GetUserName()));

    // Clicking avatar 4 moves the check mark there.
    const int x4 = 270 + (-330 + 660) / 2, y4 = 540 - 480 / 2;
    front->Input().MouseMove({static_cast<float>(x4), static_cast<float>(y4)});
    front->Input().MouseDown({static_cast<float>(x4), static_cast<float>(y4)});
    Frames(1);
    front->Input().MouseUp({static_cast<float>(x4), static_cast<float>(y4)});
    auto chosen = Shot("profile-avatar4");
    EXPECT_EQ(static_cast<int>(UserData::Instance()->avatarID()), 4);
    // The mark sits at the face's lower right, 37 pixels from its centre.
    const int markX = x4 + 37, markY = y4 + 37;
    // The mark's radius is 17 pixels and the patch is 15 to 11 left of its centre, in the green
    // beside the white strokes.
    EXPECT_GT(ShareNear(chosen, markX - 15, markY - 2, 4, 4, kCheckGreen, 40), 0.8);
    EXPECT_LT(ShareNear(chosen, 435 - 220 + 37 - 15, markY - 2, 4, 4, kCheckGreen, 40), 0.2);  // not at avatar 3
}

TEST_F(ProfileViewTest, ThePlateShowsTheAvatarTheNameAndThePlacesAndOpensTheProfile) {
    // Chosen before the plate is built, so that the plate starts with a known face.
    UserData::Instance()->avatarID().SetValue(2);
    // Turns on both the leaderboard and the championship before the plate is built.
    Configure(*BrivoObject::Create({{"abLeaderboard", BrivoValue(true)}, {"abChampTour", BrivoValue(true)}}));
    auto& plate = PlateView::Build(world.engine());
    Frames(3);
    // The two places come by different ways: the leaderboard's from a server reply, the
    // championship's from an event raised by hand.
    Sent("leaderboard.get")[0]->Answer("ok", Json(R"({"list":[],"self":{"id":0,"place":17}})"));
    ChampionshipController::OnChampUserPlaceUpdated.Raise(4);
    auto image = Shot("plate");
    EXPECT_TRUE(Shows(UserData::Instance()->GetUserName()));
    EXPECT_TRUE(Shows("17"));
    EXPECT_TRUE(Shows("4"));
    const Color c = ProfileArt::AvatarBackground(2);
    const Rgba face{static_cast<int>(c.r * 255), static_cast<int>(c.g * 255), static_cast<int>(c.b * 255)};
    // The avatar: 175 canvas units left of the plate's centre (145, 120 on the screen).
    EXPECT_GT(ShareNear(image, 57 - 25, 120 - 4, 5, 8, face, 30), 0.5);

    plate.leaderboardButton->Press();
    Frames(30);
    auto opened = Shot("plate-leaderboard");
    EXPECT_TRUE(Shows("Leaders"));
    // The patch is inside the panel's left edge at x 20, below the tabs, which end at y 170, and
    // above the list at 260, so nothing but the panel's own colour is expected there.
    EXPECT_GT(ShareNear(opened, 40, 200, 20, 20, kPanel, 20), 0.8);  // the popup's panel is open
}

}  // namespace
