#pragma once
// ProfilePopup: the profile popup opened from the player plate. Three tabs chosen by toggles: the
// profile (name field and avatar choice without Facebook, the Facebook name and picture with it),
// the leaderboard page and the championship page. The tab to open first is read from the start
// flags in the popup's first frame, so the plate can set them right after making it.
//
// ProfilePopupAvatar is one selectable avatar of the profile tab. Main thread only.

#include "platform/engine/Component.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/runtime/Event.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <functional>
#include <string>
#include <vector>

class ChampionshipPageController;
class LeaderboardPageController;
class ProfilePopupAvatar;

class ProfilePopup : public Corvel::Component {
public:
    static constexpr const char* LOCAL_AVATAR_KEY = "LocalAvatar";  // preference

    static inline Corvel::Event<const Corvel::SpritePtr&> OnUserAvatarChanged;

    // ---- scene-set
    std::vector<Corvel::Ref<ProfilePopupAvatar>> avatars;  // position n: avatar n (0 may be empty)
    Corvel::Ref<Corvel::GameObject> profile, commonProfilePanel, facebookProfilePanel, preloader;
    Corvel::Ref<Corvel::Text> facebookUserNameText;
    Corvel::Ref<Corvel::Image> facebookAvatar;
    Corvel::Ref<Corvel::InputField> commonUserNameInputField;
    Corvel::Ref<Corvel::Toggle> profileToggle, leaderboardToggle, championshipToggle;
    Corvel::Ref<LeaderboardPageController> leaderboardController;
    Corvel::Ref<ChampionshipPageController> championshipPageController;

    bool showLeaderboardOnStart = false;
    bool showChampionshipOnStart = false;
    std::function<void()> OnDestroyAction;

    void SetIcon(int avatarID);
    void OpenLeaderBoard();
    void OpenChampionship();
    void CloseLeaderBoard();
    void CloseChampionship();
    void OnProfileToggle(bool on);
    void OnLeaderboardToggle(bool on);
    void OnChampionshipToggle(bool on);
    void OnFBLoginButtonPressed();
    void OnFBInitialized();
    void OnUserNameFieldValueChanged(const std::string& value);
    void OnFacebookAvatarLoaded(const Corvel::SpritePtr& sprite);

    // Whether the profile tab's Facebook check has ended (and which panel it chose).
    bool Checked() const { return checked_; }

protected:
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Corvel::Routine FacebookCheck();
    void SubscribeFacebookInit();
    void SetPreloader(bool on);
    void ShowPanels(bool facebook);
    void SelectTab(Corvel::Toggle* toggle, void (ProfilePopup::*handler)(bool));
    // The tabs are one group: the toggle that turned on turns the others off.
    void KeepOnlyOn(Corvel::Toggle* on);
    // Pressing the tab that is on leaves it on, as in a group one tab always is.
    void KeepOneOn(Corvel::Toggle* off);
    static bool AttributesArrived();
    static bool FacebookProfileHeld();

    bool checked_ = false;
};

class ProfilePopupAvatar : public Corvel::Component {
public:
    Corvel::Ref<ProfilePopup> profilePopup;
    int index = 0;
    Corvel::Ref<Corvel::Button> button;
    Corvel::Ref<Corvel::GameObject> checkMark;

    void OnClick();
    void SetMarkActive(bool active);

protected:
    void Awake() override;
};
