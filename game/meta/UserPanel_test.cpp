// The player plate, the profile popup it opens, and the hooks of the level session they fill.
#include "game/meta/UserPanel.h"

#include "backend/api/UserData.h"
#include "game/app/Server.h"
#include "game/level/LevelController.h"
#include "game/meta/AvatarSprites.h"
#include "game/meta/ChampBoardWiring.h"
#include "game/meta/ChampionshipController.h"
#include "game/meta/ChampionshipPageController.h"
#include "game/meta/LeaderboardController.h"
#include "game/meta/LeaderboardPageController.h"
#include "game/meta/ProfilePopup.h"
#include "game/meta/testing/MetaTestSupport.h"
#include "game/app/TestLogic.h"
#include "game/level/LevelLoader.h"
#include "game/services/FBController.h"
#include "platform/ui/Popup.h"

#include <gtest/gtest.h>

namespace {

using namespace Corvel;
using MetaTesting::Json;

// Builds the plate and its profile popup by hand, in place of a scene, with the avatar sprites and
// both controllers already present. Tests first choose the switches through Configure, then call
// MakePlate and run frames so that the plate's start-up routine can advance.
class PlateTest : public MetaTesting::MetaTest {
protected:
    PlateTest() {
        auto& avatars = world.engine().CreateObject("Avatars").AddComponent<AvatarSprites>();
        for (int i = 0; i < 5; ++i) {
            auto sprite = std::make_shared<Sprite>();
            // Names count from 1 while the vector counts from 0: avatar number 2 is the sprite at
            // index 1 and is called "avatar2".
            sprite->name = "avatar" + std::to_string(i + 1);
            avatars.sprites.push_back(sprite);
        }
        board = &world.engine().CreateObject("Leaderboard").AddComponent<LeaderboardController>();
        championship = &world.engine().CreateObject("Championship").AddComponent<ChampionshipController>();
    }
    UserPanel& MakePlate() {
        auto& object = world.engine().CreateObject("Plate");
        // The plate is assembled while inactive so that Awake and OnEnable find the fields set,
        // above all the image that receives the saved avatar first.
        object.SetActive(false);
        plate = &object.AddComponent<UserPanel>();
        auto button = [&object](const char* name) { return &GameObject::Create(name, &object).AddComponent<Button>(); };
        plate->playerPlateButton = button("PlateButton");
        plate->leaderboardButton = button("LeaderboardButton");
        plate->championshipButton = button("ChampionshipButton");
        plate->userAvatarImage = &GameObject::Create("Avatar", &object).AddComponent<Image>();
        plate->userNameText = &GameObject::Create("Name", &object).AddComponent<Text>();
        plate->userScoreText = &GameObject::Create("Score", &object).AddComponent<Text>();
        plate->userChampPlaceText = &GameObject::Create("ChampPlace", &object).AddComponent<Text>();
        // The template calls BuildProfile for the popup it makes, so the profile is put together
        // only when a button opens it.
        plate->profilePopupTemplate = PopupTemplate("ProfilePopup", [this](Popup& popup) { BuildProfile(popup); });
        object.SetActive(true);
        return *plate;
    }
    // Sets the fields and listeners that a scene would provide. The toggles and the name field
    // reach the profile only through the listeners added here, so a test that presses or types
    // goes through the profile's public handlers.
    void BuildProfile(Popup& popup) {
        auto& root = popup.gameObject();
        auto& profile = root.AddComponent<ProfilePopup>();
        profile.profile = &GameObject::Create("Profile", &root);
        profile.commonProfilePanel = &GameObject::Create("Common", profile.profile.Get());
        profile.facebookProfilePanel = &GameObject::Create("Facebook", profile.profile.Get());
        profile.preloader = &GameObject::Create("Preloader", &root);
        profile.commonUserNameInputField = &GameObject::Create("NameField", profile.commonProfilePanel.Get()).AddComponent<InputField>();
        profile.commonUserNameInputField->onValueChanged.AddListener([p = Ref<ProfilePopup>(profile)](const std::string& v) {
            if (auto* popupProfile = p.Get()) popupProfile->OnUserNameFieldValueChanged(v);
        });
        profile.profileToggle = &GameObject::Create("ProfileTab", &root).AddComponent<Toggle>();
        profile.leaderboardToggle = &GameObject::Create("LeaderboardTab", &root).AddComponent<Toggle>();
        profile.championshipToggle = &GameObject::Create("ChampionshipTab", &root).AddComponent<Toggle>();
        // The listeners hold a reference that becomes empty with the profile, not a plain pointer,
        // so a toggle that changes during destruction does not call into a dead object.
        Ref<ProfilePopup> ref = profile;
        profile.profileToggle->onValueChanged.AddListener([ref](bool on) { if (ref) ref->OnProfileToggle(on); });
        profile.leaderboardToggle->onValueChanged.AddListener([ref](bool on) { if (ref) ref->OnLeaderboardToggle(on); });
        profile.championshipToggle->onValueChanged.AddListener([ref](bool on) { if (ref) ref->OnChampionshipToggle(on); });
        auto& lbObject = GameObject::Create("LeaderboardPage", &root);
        auto& lb = lbObject.AddComponent<LeaderboardPageController>();
        lb.container = &GameObject::Create("Container", &lbObject);
        // Both page containers start hidden, so a test that finds one active knows that the
        // profile opened it.
        lb.container->SetActive(false);
        profile.leaderboardController = &lb;
        auto& chObject = GameObject::Create("ChampionshipPage", &root);
        auto& ch = chObject.AddComponent<ChampionshipPageController>();
        ch.container = &GameObject::Create("Container", &chObject);
        ch.container->SetActive(false);
        profile.championshipPageController = &ch;
        for (int i = 0; i <= 5; ++i) {
            // Entry 0 is left empty so that an avatar's position in the list equals its number:
            // avatars[4] is avatar 4. Code that walks over the list has to begin at 1 or check for
            // the empty reference.
            if (i == 0) {
                profile.avatars.emplace_back();
                continue;
            }
            auto& avatarObject = GameObject::Create("Avatar" + std::to_string(i), &root);
            auto& avatar = avatarObject.AddComponent<ProfilePopupAvatar>();
            avatar.profilePopup = &profile;
            avatar.index = i;
            avatar.button = &avatarObject.AddComponent<Button>();
            avatar.checkMark = &GameObject::Create("Mark", &avatarObject);
            profile.avatars.emplace_back(&avatar);
        }
    }
    // Sets the flag that waiting routines poll and runs two frames so that they notice it and
    // finish their next steps.
    void AttributesArrive() {
        Server::Instance()->AttrebutesRecieved = true;
        world.RunFrames(2);
    }
    // The two experiment switches as attributes, in the form that Configure takes.
    BrivoMap Switches(bool leaderboard, bool championship) {
        return *BrivoObject::Create({{"abLeaderboard", BrivoValue(leaderboard)}, {"abChampTour", BrivoValue(championship)}});
    }
    // Null when no profile exists; with several, the last one found is returned.
    ProfilePopup* OpenedProfile() {
        auto popups = world.engine().FindAllOfType<ProfilePopup>();
        return popups.empty() ? nullptr : popups.back();
    }

    LeaderboardController* board = nullptr;
    ChampionshipController* championship = nullptr;
    UserPanel* plate = nullptr;
};

// The championship is on here, which shows that the leaderboard switch alone ends the start-up.
// The avatar was set before that check, and a later RefreshScore returns before it touches the
// name or starts a wait.
TEST_F(PlateTest, WithTheLeaderboardSwitchedOffThePlateShowsOnlyTheSavedAvatar) {
    UserData::Instance()->avatarID().SetValue(2);
    Configure(Switches(false, true));
    MakePlate();
    world.RunFrames(3);
    ASSERT_NE(plate->userAvatarImage->sprite, nullptr);
    EXPECT_EQ(plate->userAvatarImage->sprite->name, "avatar2");
    EXPECT_EQ(plate->userNameText->GetText(), "");
    plate->RefreshScore();
    EXPECT_EQ(plate->userNameText->GetText(), "");
    EXPECT_FALSE(plate->WaitingRefresh());
}

TEST_F(PlateTest, ThePlateShowsNameButtonsAndPlacesAndAsksThePlaceOnceTheOwnRecordIsThere) {
    Configure(Switches(true, false));
    MakePlate();
    // These frames take the start-up through its wait for the switches, the frame of the buttons
    // and the first refresh.
    world.RunFrames(3);
    EXPECT_TRUE(plate->leaderboardButton->gameObject().ActiveSelf());
    EXPECT_FALSE(plate->championshipButton->gameObject().ActiveSelf());
    EXPECT_EQ(plate->userNameText->GetText(), UserData::Instance()->GetUserName());
    EXPECT_TRUE(plate->WaitingRefresh());
    // The refresh is waiting, but no own record has arrived, so no place may be requested yet.
    EXPECT_TRUE(Sent("leaderboard.place").empty());

    // The own record raises the update event, and the plate shows its place 40 at once, before it
    // has asked for a place itself.
    Sent("leaderboard.get")[0]->Answer("ok", Json(R"({"list":[],"self":{"id":7,"place":40}})"));
    EXPECT_EQ(plate->userScoreText->GetText(), "40");
    // 0.2 seconds exceed the refresh delay of 0.1, so the wait ends, sends exactly one request and
    // frees the flag for the next refresh.
    world.Advance(0.2);
    ASSERT_EQ(Sent("leaderboard.place").size(), 1u);
    EXPECT_FALSE(plate->WaitingRefresh());
    Sent("leaderboard.place")[0]->Answer("ok", Json(R"({"place":38})"));
    EXPECT_EQ(plate->userScoreText->GetText(), "38");
    EXPECT_EQ(board->UserPlace, 40);  // the plate's answer is its own

    for (const auto& [place, text] : {std::pair{3, "3"}, std::pair{0, ""}}) {
        // The event is raised by hand, so the label rule is tested without a championship reply.
        ChampionshipController::OnChampUserPlaceUpdated.Raise(place);
        EXPECT_EQ(plate->userChampPlaceText->GetText(), text);
    }
}

TEST_F(PlateTest, ThePlateButtonShowsFromTheFirstWonLevelOn) {
    Configure(Switches(true, true));
    auto& loaderObject = world.engine().CreateObject("Loader");
    // The loader stays inactive and serves only as the holder of VisualLevel; the plate gets it by
    // assignment instead of finding it.
    loaderObject.SetActive(false);
    auto& loader = loaderObject.AddComponent<LevelLoader>();
    MakePlate().levelLoader = &loader;
    world.RunFrames(3);
    // Tests both sides of the limit: 0 hides the button and 1 shows it.
    for (const auto& [visual, shown] : {std::pair{0, false}, std::pair{1, true}}) {
        loader.VisualLevel = visual;
        plate->RefreshScore();
        EXPECT_EQ(plate->playerPlateButton->gameObject().ActiveSelf(), shown) << visual;
    }
}

TEST_F(PlateTest, HidingAndShowingThePlateKeepsOneSubscriptionOfEachHandler) {
    Configure(Switches(true, true));
    MakePlate();
    // Each round runs OnDisable and then OnEnable, so subscriptions are removed and added three
    // more times after the first activation.
    for (int i = 0; i < 3; ++i) {
        plate->gameObject().SetActive(false);
        plate->gameObject().SetActive(true);
    }
    int names = 0;
    FBController::OnFaceBookNameRecieved += Event<const std::string&>::Make(this, nullptr, [&names](const std::string&) { ++names; });
    FBController::OnFaceBookNameRecieved.Raise("Ann");
    // The event is static and the handler refers to a local counter, so it has to be removed
    // before the test returns.
    FBController::OnFaceBookNameRecieved.RemoveOwner(this);
    EXPECT_EQ(names, 1);
    EXPECT_EQ(plate->userNameText->GetText(), "Ann");
    ChampionshipController::OnChampUserPlaceUpdated.Raise(6);
    EXPECT_EQ(plate->userChampPlaceText->GetText(), "6");
    // Hidden, it hears nothing.
    plate->gameObject().SetActive(false);
    ChampionshipController::OnChampUserPlaceUpdated.Raise(9);
    // Place 9 was raised while the plate was hidden, so the label still shows the 6 from before.
    EXPECT_EQ(plate->userChampPlaceText->GetText(), "6");
}

TEST_F(PlateTest, TheButtonsOpenTheProfileOnTheirTab) {
    Configure(Switches(true, false));
    MakePlate();
    world.RunFrames(2);
    plate->OnLeaderboardButtonPressed();
    // The button sets its flag on a profile that is already shown; the frames give the profile
    // time to act on it and switch the tab.
    world.RunFrames(2);
    auto* profile = OpenedProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->leaderboardToggle->IsOn());
    EXPECT_FALSE(profile->profile->ActiveSelf());
    EXPECT_TRUE(profile->leaderboardController->container->ActiveSelf());

    // From the championship button with the championship switched off: its tab is hidden but the
    // page opens; then the leaderboard tab and the championship tab again.
    plate->OnChampionshipButtonPressed();
    world.RunFrames(2);
    profile = OpenedProfile();
    EXPECT_FALSE(profile->championshipToggle->gameObject().ActiveSelf());
    EXPECT_TRUE(profile->championshipPageController->container->ActiveSelf());
    EXPECT_FALSE(profile->profile->ActiveSelf());
    // From here on the tabs are changed through the toggles themselves, and each change has to
    // close the page that was open, even one whose own tab is hidden.
    profile->leaderboardToggle->SetIsOn(true);
    EXPECT_TRUE(profile->leaderboardController->container->ActiveSelf());
    EXPECT_FALSE(profile->championshipPageController->container->ActiveSelf());
    EXPECT_FALSE(profile->championshipToggle->IsOn());
    profile->championshipToggle->SetIsOn(true);
    EXPECT_TRUE(profile->championshipPageController->container->ActiveSelf());
    EXPECT_FALSE(profile->leaderboardController->container->ActiveSelf());
    profile->profileToggle->SetIsOn(true);
    EXPECT_TRUE(profile->profile->ActiveSelf());
    EXPECT_FALSE(profile->championshipPageController->container->ActiveSelf());
    // Pressing the tab that is open keeps it open.
    profile->profileToggle->Press();
    EXPECT_TRUE(profile->profileToggle->IsOn());
    EXPECT_TRUE(profile->profile->ActiveSelf());
}

TEST_F(PlateTest, ChoosingAnAvatarStoresItMovesTheMarkAndChangesThePlatesPicture) {
    Configure(Switches(true, true));
    MakePlate();
    plate->OnPlayerPlatePressed();
    world.RunFrames(2);
    auto* profile = OpenedProfile();
    ASSERT_NE(profile, nullptr);
    EXPECT_TRUE(profile->profileToggle->IsOn());
    // The profile opens before the server's attributes are there, so the preloader is expected
    // first and the common panel only after AttributesArrive.
    EXPECT_TRUE(profile->preloader->ActiveSelf());  // until the server's attributes are there
    AttributesArrive();
    EXPECT_FALSE(profile->preloader->ActiveSelf());
    EXPECT_TRUE(profile->commonProfilePanel->ActiveSelf());
    EXPECT_FALSE(profile->facebookProfilePanel->ActiveSelf());

    // One press has four results, checked in turn: the local setting, the user data, the check
    // marks and the picture on the plate, which learns of it through the avatar event.
    profile->avatars[4]->button->Press();
    EXPECT_EQ(world.prefs().GetInt(ProfilePopup::LOCAL_AVATAR_KEY), 4);
    EXPECT_EQ(static_cast<int>(UserData::Instance()->avatarID()), 4);
    // Starts at 1 because entry 0 of the list is an empty reference. Only the mark of avatar 4 may
    // be active.
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(profile->avatars[static_cast<std::size_t>(i)]->checkMark->ActiveSelf(), i == 4) << i;
    ASSERT_NE(plate->userAvatarImage->sprite, nullptr);
    EXPECT_EQ(plate->userAvatarImage->sprite->name, "avatar4");
}

TEST_F(PlateTest, ABlankNameChangesNothingAndARealOneIsStored) {
    Configure(Switches(true, true));
    MakePlate();
    plate->OnPlayerPlatePressed();
    world.RunFrames(2);
    AttributesArrive();
    auto* profile = OpenedProfile();
    const std::string before = UserData::Instance()->GetUserName();
    EXPECT_EQ(profile->commonUserNameInputField->Text(), before);
    // Three spaces reach the profile through the value listener like any other text, but the
    // stored name has to stay what it was.
    profile->commonUserNameInputField->Type("   ");
    EXPECT_EQ(UserData::Instance()->GetUserName(), before);
    profile->commonUserNameInputField->Type("Mira");
    EXPECT_EQ(UserData::Instance()->GetUserName(), "Mira");
}

TEST_F(PlateTest, AWonLevelRefreshesThePlateTheBoardAndTheChampionshipThroughTheHooks) {
    Configure(Switches(true, true));
    MakePlate();
    world.RunFrames(3);
    ChampBoardWiring::Connect();
    // The plate's start-up may already have sent requests, so the counts are taken first and the
    // hooks are checked by the difference of one.
    const std::size_t gets = ChampGets(), places = Sent("leaderboard.place").size();
    auto& hooks = LevelController::Services();
    hooks.GetUserPlace();
    hooks.GetChampionshipData();
    EXPECT_EQ(Sent("leaderboard.place").size(), places + 1);
    EXPECT_EQ(ChampGets(), gets + 1);
    // Changing the stored name alone does not write the label; the hook's RefreshScore reads the
    // name again and shows it.
    UserData::Instance()->SetUserName("Nika");
    hooks.RefreshScore();
    EXPECT_EQ(plate->userNameText->GetText(), "Nika");
    // Without the instances the hooks do nothing.
    GameObject::Destroy(&board->gameObject());
    GameObject::Destroy(&championship->gameObject());
    // The frame lets the destruction take effect before the hooks are called again.
    world.RunFrame();
    hooks.GetUserPlace();
    hooks.GetChampionshipData();
    EXPECT_EQ(ChampGets(), gets + 1);
    // The hooks are static, so they are disconnected before the test ends. The local name is a
    // reference to them, which is why the emptied RefreshScore can be seen through it.
    ChampBoardWiring::Disconnect();
    EXPECT_FALSE(hooks.RefreshScore);
}

}  // namespace
