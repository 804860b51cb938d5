/*
 * Drives a popup with three tabs and, inside the profile tab, the choice between a common and a
 * Facebook panel. Start launches a routine that holds a preloader until the user attributes have
 * arrived and then picks the panel; a later Facebook initialization can switch it. The toggle
 * handlers keep one tab on and show its page while hiding the others. A click on an avatar goes
 * through SetIcon, which stores the choice, moves the check mark and raises an event with the new
 * sprite.
 */
#include "game/meta/ProfilePopup.h"

#include "backend/api/BrivoApi.h"
#include "backend/api/UserData.h"
#include "backend/session/FacebookProvider.h"
#include "game/app/Server.h"
#include "game/app/TestLogic.h"
#include "game/meta/AvatarSprites.h"
#include "game/meta/ChampionshipPageController.h"
#include "game/meta/LeaderboardPageController.h"
#include "game/services/FBController.h"
#include "game/services/InterstitialAd.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/ProgressIndicator.h"

namespace {

void SetActive(const Corvel::Ref<Corvel::GameObject>& object, bool active) {
    if (auto* o = object.Get()) o->SetActive(active);
}

// Judges the login by the stored user attributes, not by FBController: a non-empty Facebook blob
// counts as logged in. A missing module, missing attributes or a missing blob all count as logged
// out.
bool FacebookLoggedIn() {
    const auto& module = Corvel::Brivo::BrivoApi::UserAttr();
    const auto attributes = module ? module->UserAttributes() : nullptr;
    return attributes && !attributes->facebookBlob().value_or("").empty();
}

}  // namespace

bool ProfilePopup::AttributesArrived() {
    auto* server = Server::Instance();
    return server && server->AttrebutesRecieved;
}

bool ProfilePopup::FacebookProfileHeld() {
    auto* fb = FBController::Instance();
    return fb && fb->FacebookProfile != nullptr;
}

void ProfilePopup::Start() {
    StartRoutine(FacebookCheck());
    if (auto* page = leaderboardController.Get()) page->Hide();
    if (auto* toggle = championshipToggle.Get()) toggle->gameObject().SetActive(TestLogic::GetChampionshipEnabled());
    // The stored name is filled in without notifying, so that showing it does not count as an edit
    // by the player.
    if (auto* field = commonUserNameInputField.Get())
        if (auto* data = Corvel::UserData::Instance()) field->SetTextWithoutNotify(data->GetUserName());

    if (showLeaderboardOnStart && !showChampionshipOnStart) SelectTab(leaderboardToggle.Get(), &ProfilePopup::OnLeaderboardToggle);
    else if (showChampionshipOnStart && !showLeaderboardOnStart) SelectTab(championshipToggle.Get(), &ProfilePopup::OnChampionshipToggle);
    else if (!showLeaderboardOnStart) SelectTab(profileToggle.Get(), &ProfilePopup::OnProfileToggle);

    if (showLeaderboardOnStart) OpenLeaderBoard();
    if (showChampionshipOnStart) OpenChampionship();
}

// Turns a tab on as the popup opens and makes `handler` the toggle's one code-added listener. It
// does not open the tab's page; Start does that separately.
void ProfilePopup::SelectTab(Corvel::Toggle* toggle, void (ProfilePopup::*handler)(bool)) {
    if (!toggle) return;
    // The listeners go before the toggle is turned on and the handler is added after, so this
    // first change runs neither the old listeners nor the new one.
    toggle->onValueChanged.RemoveAllListeners();
    toggle->SetIsOn(true);
    KeepOnlyOn(toggle);
    // The listener holds a Ref and looks the popup up on each change, so a change that comes when
    // the popup is gone does nothing.
    Corvel::Ref<ProfilePopup> self = this;
    toggle->onValueChanged.AddListener([self, handler](bool on) {
        if (auto* popup = self.Get()) (popup->*handler)(on);
    });
    if (auto* indicator = toggle->GetComponent<Corvel::ProgressIndicator>()) indicator->SetValue(1);
}

// The others are turned off without notifying, so their handlers do not run in turn while one tab
// is being switched on.
void ProfilePopup::KeepOnlyOn(Corvel::Toggle* on) {
    for (auto* toggle : {profileToggle.Get(), leaderboardToggle.Get(), championshipToggle.Get()})
        if (toggle && toggle != on) toggle->SetIsOnWithoutNotify(false);
}

// Called by the handler of a toggle that has just gone off. If another tab is on, the switch
// stands; if none is, `off` is turned back on silently, so its page is not opened a second time.
void ProfilePopup::KeepOneOn(Corvel::Toggle* off) {
    for (auto* toggle : {profileToggle.Get(), leaderboardToggle.Get(), championshipToggle.Get()})
        if (toggle && toggle->IsOn()) return;
    off->SetIsOnWithoutNotify(true);
}

// The avatar event is followed only while the popup is enabled. The Facebook initialization event
// is different: once subscribed, it stays until OnDestroy.
void ProfilePopup::OnEnable() {
    FBController::OnFacebookAvatarLoaded +=
        Corvel::Event<const Corvel::SpritePtr&>::Bind<&ProfilePopup::OnFacebookAvatarLoaded>(this);
}

void ProfilePopup::OnDisable() {
    FBController::OnFacebookAvatarLoaded -=
        Corvel::Event<const Corvel::SpritePtr&>::Bind<&ProfilePopup::OnFacebookAvatarLoaded>(this);
}

void ProfilePopup::OnDestroy() {
    // Runs even when SubscribeFacebookInit was never called, as for a player who was already
    // logged in.
    Corvel::Social::FacebookProvider::InstanceInitializationComplete -=
        Corvel::Event<>::Bind<&ProfilePopup::OnFBInitialized>(this);
    // The action is moved out and the field cleared before the call, because a moved-from
    // std::function has no specified content. The action therefore runs once, and may set the
    // field again without that being overwritten.
    if (auto action = std::move(OnDestroyAction)) {
        OnDestroyAction = nullptr;
        action();
    }
}

void ProfilePopup::OnFacebookAvatarLoaded(const Corvel::SpritePtr& sprite) {
    if (auto* image = facebookAvatar.Get()) image->sprite = sprite;
}

// Turning the preloader on also hides both panels, but turning it off brings neither back.
// ShowPanels is what chooses one.
void ProfilePopup::SetPreloader(bool on) {
    SetActive(preloader, on);
    if (on) {
        SetActive(commonProfilePanel, false);
        SetActive(facebookProfilePanel, false);
    }
}

void ProfilePopup::ShowPanels(bool facebook) {
    SetPreloader(false);
    SetActive(commonProfilePanel, !facebook);
    SetActive(facebookProfilePanel, facebook);
    checked_ = true;
}

// Suspends until the user attributes are there and, for a logged-in player, until FBController
// holds a profile as well. The preloader stays up through both waits, and ShowPanels ends the
// check.
Corvel::Routine ProfilePopup::FacebookCheck() {
    SetPreloader(true);
    co_await Corvel::WaitUntil(&ProfilePopup::AttributesArrived);
    Corvel::EngineLog::Log("<color=magenta>[ProfilePopup]: </color> Check FB Login");
    // Read once, after the attributes arrive, since before that a logged-in player would look
    // logged out. The same value later picks the panel.
    const bool loggedIn = FacebookLoggedIn();
    if (loggedIn) {
        co_await Corvel::WaitUntil(&ProfilePopup::FacebookProfileHeld);
        // The controller is fetched again after the wait, as a pointer taken before it might no
        // longer hold.
        auto* fb = FBController::Instance();
        if (auto* name = facebookUserNameText.Get(); name && fb && fb->FacebookProfile)
            name->SetText(fb->FacebookProfile->FirstName.value_or(""));
        if (fb) fb->GetFacebookAvatar();
    } else {
        // A logged-out player may still log in while the popup is open; OnFBInitialized then
        // replaces the common panel with the Facebook one.
        SubscribeFacebookInit();
    }
    ShowPanels(loggedIn);
}

void ProfilePopup::SubscribeFacebookInit() {
    auto& event = Corvel::Social::FacebookProvider::InstanceInitializationComplete;
    // Removing before adding keeps a single subscription however often this is called, so
    // OnFBInitialized runs once per event.
    event -= Corvel::Event<>::Bind<&ProfilePopup::OnFBInitialized>(this);
    event += Corvel::Event<>::Bind<&ProfilePopup::OnFBInitialized>(this);
}

void ProfilePopup::OnFBLoginButtonPressed() {
    InterstitialAd::ResetTimer();
    if (auto* fb = FBController::Instance()) fb->FacebookLogin();
    // Hides both panels while the login is under way; OnFBInitialized brings up the Facebook
    // panel.
    SetPreloader(true);
}

void ProfilePopup::OnFBInitialized() {
    Corvel::EngineLog::Log("<color=magenta>[ProfilePopup]: </color> Facebook Initialized");
    const auto provider = Corvel::Social::FacebookProvider::Instance();
    const auto& player = provider ? provider->PlayerProfile() : nullptr;
    // With no provider or profile the name is cleared rather than left at an older value, and the
    // Facebook panel is still shown.
    if (auto* name = facebookUserNameText.Get()) name->SetText(player ? player->FirstName.value_or("") : "");
    if (auto* fb = FBController::Instance()) fb->GetFacebookAvatar();
    ShowPanels(true);
}

void ProfilePopup::OnUserNameFieldValueChanged(const std::string& value) {
    if (auto* data = Corvel::UserData::Instance()) data->SetUserName(value);
}

// Stores the choice in the local preferences and, when UserData exists, in the user's data too.
// The marks and the event follow in either case.
void ProfilePopup::SetIcon(int avatarID) {
    engine().Prefs().SetInt(LOCAL_AVATAR_KEY, avatarID);
    if (auto* data = Corvel::UserData::Instance()) {
        data->avatarID().SetValue(avatarID);
        data->SetUserName(data->GetUserName());
    }
    // Compares positions in `avatars`, while a click passes the avatar's own index, so the two
    // must agree. SetIcon(2) marks position 2 and clears the others; an id outside the list clears
    // them all.
    for (std::size_t i = 0; i < avatars.size(); ++i)
        if (auto* avatar = avatars[i].Get()) avatar->SetMarkActive(static_cast<int>(i) == avatarID);
    OnUserAvatarChanged.Raise(AvatarSprites::GetSprite(avatarID));
}

// Hides the profile and the other page before showing this one, so the tabs' contents never
// overlap. OpenChampionship mirrors it.
void ProfilePopup::OpenLeaderBoard() {
    SetActive(profile, false);
    if (auto* page = championshipPageController.Get()) page->Hide();
    if (auto* page = leaderboardController.Get()) page->Show();
}

void ProfilePopup::OpenChampionship() {
    SetActive(profile, false);
    if (auto* page = leaderboardController.Get()) page->Hide();
    if (auto* page = championshipPageController.Get()) page->Show();
}

void ProfilePopup::CloseLeaderBoard() {
    SetActive(profile, true);
    if (auto* page = leaderboardController.Get()) page->Hide();
    if (auto* page = championshipPageController.Get()) page->Hide();
}

void ProfilePopup::CloseChampionship() {
    if (auto* page = leaderboardController.Get()) page->Hide();
    if (auto* page = championshipPageController.Get()) page->Hide();
    SetActive(profile, true);
}

void ProfilePopup::OnProfileToggle(bool) {
    auto* toggle = profileToggle.Get();
    if (!toggle) return;
    // The handler ignores its argument and reads the toggle, which KeepOneOn may have to turn back
    // on. The other two handlers follow the same pattern.
    if (!toggle->IsOn()) {
        KeepOneOn(toggle);
        return;
    }
    KeepOnlyOn(toggle);
    CloseLeaderBoard();
    CloseChampionship();
}

void ProfilePopup::OnLeaderboardToggle(bool) {
    auto* toggle = leaderboardToggle.Get();
    if (!toggle) return;
    if (!toggle->IsOn()) {
        KeepOneOn(toggle);
        return;
    }
    KeepOnlyOn(toggle);
    OpenLeaderBoard();
}

void ProfilePopup::OnChampionshipToggle(bool) {
    auto* toggle = championshipToggle.Get();
    if (!toggle) return;
    if (!toggle->IsOn()) {
        KeepOneOn(toggle);
        return;
    }
    KeepOnlyOn(toggle);
    OpenChampionship();
}

void ProfilePopupAvatar::Awake() {
    Corvel::Ref<ProfilePopupAvatar> self = this;
    if (auto* b = button.Get())
        b->onClick.AddListener([self] {
            if (auto* avatar = self.Get()) avatar->OnClick();
        });
    // The first mark comes from the user's data, by the avatar's index; later ones come from
    // SetIcon. Without UserData no avatar starts marked.
    auto* data = Corvel::UserData::Instance();
    SetMarkActive(data && static_cast<int>(data->avatarID()) == index);
}

void ProfilePopupAvatar::OnClick() {
    if (auto* popup = profilePopup.Get()) popup->SetIcon(index);
}

void ProfilePopupAvatar::SetMarkActive(bool active) {
    if (auto* mark = checkMark.Get()) mark->SetActive(active);
}
