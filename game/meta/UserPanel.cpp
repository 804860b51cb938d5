/*
 * Fills the player plate in stages and then keeps it current through events. StartUp shows the
 * saved avatar at once, waits for the feature switches, and goes on to the buttons, the name and
 * the score only when the leaderboard is enabled. RefreshScore shows the place already known and
 * arranges one delayed question to the server, whose answer replaces it. Between OnEnable and
 * OnDisable, static events of the profile popup, the Facebook service and the two tournament
 * controllers write directly into the same labels and picture.
 */
#include "game/meta/UserPanel.h"

#include "backend/api/UserData.h"
#include "game/app/Server.h"
#include "game/app/TestLogic.h"
#include "game/level/LevelLoader.h"
#include "game/meta/AvatarSprites.h"
#include "game/meta/ChampionshipController.h"
#include "game/meta/LeaderboardController.h"
#include "game/meta/LeaderboardPageController.h"
#include "game/meta/ProfilePopup.h"
#include "game/services/FBController.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Popup.h"

namespace {

// Polled by StartUp on its way to the Facebook picture; as long as there is no server it is simply
// false.
bool AttributesArrived() {
    auto* server = Server::Instance();
    return server && server->AttrebutesRecieved;
}

void SetButtonShown(const Corvel::Ref<Corvel::Button>& button, bool shown) {
    if (auto* b = button.Get()) b->gameObject().SetActive(shown);
}

}  // namespace

void UserPanel::Awake() {
    instance_ = this;
    StartRoutine(StartUp());
}

// The events are static and outlive the plate, and the handlers are bound to this object. Each
// subscription here therefore needs its counterpart in OnDisable with the same method and the same
// object.
void UserPanel::OnEnable() {
    using Corvel::SpritePtr;
    ProfilePopup::OnUserAvatarChanged += Corvel::Event<const SpritePtr&>::Bind<&UserPanel::OnUserAvatarChanged>(this);
    FBController::OnFaceBookNameRecieved +=
        Corvel::Event<const std::string&>::Bind<&UserPanel::FacebookNameOnReceived>(this);
    FBController::OnFacebookAvatarLoaded += Corvel::Event<const SpritePtr&>::Bind<&UserPanel::FacebookAvatarOnLoaded>(this);
    LeaderboardController::OnLeaderboardDataUpdated +=
        Corvel::Event<const LeaderboardController::Record&>::Bind<&UserPanel::LeaderboardDataOnUpdated>(this);
    ChampionshipController::OnChampUserPlaceUpdated +=
        Corvel::Event<int>::Bind<&UserPanel::ChampionshipUserPlaceOnUpdated>(this);
}

void UserPanel::OnDisable() {
    using Corvel::SpritePtr;
    ProfilePopup::OnUserAvatarChanged -= Corvel::Event<const SpritePtr&>::Bind<&UserPanel::OnUserAvatarChanged>(this);
    FBController::OnFaceBookNameRecieved -=
        Corvel::Event<const std::string&>::Bind<&UserPanel::FacebookNameOnReceived>(this);
    FBController::OnFacebookAvatarLoaded -= Corvel::Event<const SpritePtr&>::Bind<&UserPanel::FacebookAvatarOnLoaded>(this);
    LeaderboardController::OnLeaderboardDataUpdated -=
        Corvel::Event<const LeaderboardController::Record&>::Bind<&UserPanel::LeaderboardDataOnUpdated>(this);
    ChampionshipController::OnChampUserPlaceUpdated -=
        Corvel::Event<int>::Bind<&UserPanel::ChampionshipUserPlaceOnUpdated>(this);
}

void UserPanel::ShowAvatar(const Corvel::SpritePtr& sprite) {
    if (auto* image = userAvatarImage.Get()) image->sprite = sprite;
}

Corvel::Routine UserPanel::StartUp() {
    // Comes before the first wait, so the saved picture appears even when the leaderboard is
    // switched off and the routine ends early. An avatar number of 0 leaves the image as the scene
    // set it.
    if (auto* data = Corvel::UserData::Instance())
        if (const int avatar = data->avatarID(); avatar != 0) ShowAvatar(AvatarSprites::GetSprite(avatar));
    // A loader set by the scene takes precedence; the search runs only when the reference is
    // empty.
    if (!levelLoader) levelLoader = engine().FindFirstOfType<LevelLoader>();
    co_await Corvel::WaitUntil(&TestLogic::IsInitialized);
    if (!TestLogic::GetLeaderboardEnabled()) co_return;
    StartRoutine(SetUserPanelButtonEnable());
    // SetUserPanelButtonEnable empties the score label; the refresh follows a frame later, so the
    // place it writes is not erased.
    co_await Corvel::NextFrame();
    if (auto* data = Corvel::UserData::Instance())
        if (auto* name = userNameText.Get()) name->SetText(data->GetUserName());
    RefreshScore();
    co_await Corvel::WaitUntil(&AttributesArrived);
    // A Facebook picture that is already loaded replaces the saved avatar here. Otherwise it is
    // requested, and FacebookAvatarOnLoaded puts it on the plate when the loaded event is raised.
    if (auto* fb = FBController::Instance()) {
        if (!fb->FaceBookAvatar) fb->GetFacebookAvatar();
        else ShowAvatar(fb->FaceBookAvatar);
    }
}

Corvel::Routine UserPanel::SetUserPanelButtonEnable() {
    const bool leaderboard = TestLogic::GetLeaderboardEnabled();
    const bool championship = TestLogic::GetChampionshipEnabled();
    SetButtonShown(leaderboardButton, leaderboard);
    if (auto* score = userScoreText.Get()) score->SetText("");
    // The championship button is set one frame after the leaderboard button; both switches were
    // read before the wait.
    co_await Corvel::NextFrame();
    SetButtonShown(championshipButton, championship);
}

bool UserPanel::HasOwnRecord() {
    auto* controller = LeaderboardController::Instance();
    return controller && controller->Self.has_value();
}

void UserPanel::RefreshScore() {
    // With the leaderboard off, a refresh from outside changes nothing, not even the name.
    if (!TestLogic::GetLeaderboardEnabled()) return;
    if (auto* name = userNameText.Get())
        if (auto* data = Corvel::UserData::Instance()) name->SetText(data->GetUserName());
    // The plate button needs a visual level above 0: level 0 hides it, level 1 shows it. Without a
    // loader its state is left alone.
    if (auto* loader = levelLoader.Get()) SetButtonShown(playerPlateButton, loader->VisualLevel > 0);
    if (auto* controller = LeaderboardController::Instance())
        if (auto* score = userScoreText.Get()) score->SetText(std::to_string(controller->UserPlace));
    // The flag allows one pending wait. Further calls before it ends still update the labels but
    // add no request, and a hidden plate starts no wait at all.
    if (!_waitingRefresh && gameObject().ActiveInHierarchy()) {
        _waitingRefresh = true;
        StartRoutine(WaitForOwnRecord());
    }
}

Corvel::Routine UserPanel::WaitForOwnRecord() {
    co_await Corvel::WaitSeconds(REFRESH_DELAY_SECONDS);
    // The place is asked for only when the player's own record is there, which also means that the
    // controller exists at that moment.
    co_await Corvel::WaitUntil(&UserPanel::HasOwnRecord);
    AskUserPlace();
    _waitingRefresh = false;
}

void UserPanel::AskUserPlace() {
    auto* controller = LeaderboardController::Instance();
    if (!controller) return;
    // The answer may come after the plate was destroyed; the reference is then empty and the
    // answer is dropped.
    Corvel::Ref<UserPanel> self = this;
    controller->GetUserPlace([self](const std::string& errorCode, const std::string& boardId, int place, int period) {
        if (auto* plate = self.Get()) plate->OnUserPlace(errorCode, boardId, place, period);
    });
    if (auto* page = LeaderboardPageController::Instance())
        page->RefreshTitle(controller->LeaderboardStartDate, controller->LeaderboardEndDate);
}

void UserPanel::OnUserPlace(const std::string& errorCode, const std::string&, int place, int) {
    // A failed answer keeps the place shown before. A successful one goes into the label only and
    // is not written back to the controller.
    if (errorCode != "ok") return;
    if (auto* score = userScoreText.Get()) score->SetText(std::to_string(place));
}

// Returns null when no template is set, when no popup could be made or when it carries no
// ProfilePopup, so callers check the result before using it.
ProfilePopup* UserPanel::ShowProfilePopup() {
    if (!profilePopupTemplate) return nullptr;
    auto* popup = profilePopupTemplate.Instantiate();
    if (!popup) return nullptr;
    auto* profile = popup->FindFirst<ProfilePopup>();
    popup->Show(true);
    return profile;
}

void UserPanel::OnPlayerPlatePressed() { ShowProfilePopup(); }

void UserPanel::OnLeaderboardButtonPressed() {
    // The flag is set after Show has returned, so it works only because the profile reads it
    // later, not while it is being shown.
    if (auto* profile = ShowProfilePopup()) profile->showLeaderboardOnStart = true;
}

void UserPanel::OnChampionshipButtonPressed() {
    if (auto* profile = ShowProfilePopup()) profile->showChampionshipOnStart = true;
}

void UserPanel::OnUserAvatarChanged(const Corvel::SpritePtr& sprite) { ShowAvatar(sprite); }

void UserPanel::FacebookAvatarOnLoaded(const Corvel::SpritePtr& sprite) { ShowAvatar(sprite); }

void UserPanel::FacebookNameOnReceived(const std::string& name) {
    if (auto* text = userNameText.Get()) text->SetText(name);
}

void UserPanel::LeaderboardDataOnUpdated(const Corvel::Brivo::LeaderboardRecord& record) {
    if (auto* score = userScoreText.Get()) score->SetText(std::to_string(record.place));
}

void UserPanel::ChampionshipUserPlaceOnUpdated(int place) {
    // Place 0 clears the label, while place 3 is shown as "3".
    if (auto* text = userChampPlaceText.Get()) text->SetText(place == 0 ? "" : std::to_string(place));
}
