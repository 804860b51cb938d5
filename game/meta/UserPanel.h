#pragma once
// UserPanel: the player plate of the main screen: avatar, name, leaderboard place, championship
// place, and the buttons that open the profile popup on its profile, leaderboard or championship
// tab. While shown it follows the chosen avatar, the Facebook name and avatar, the leaderboard's
// own record and the championship place; hidden, it keeps no subscription.
//
// Instance is the live plate (null once it is destroyed). Main thread only.

#include "backend/api/LeaderboardRecord.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/PopupTemplate.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"

#include <string>

class LevelLoader;
class ProfilePopup;

class UserPanel : public Corvel::Component {
public:
    static constexpr double REFRESH_DELAY_SECONDS = 0.1;  // scaled

    static UserPanel* Instance() { return instance_.Get(); }

    // ---- scene-set
    Corvel::Ref<Corvel::Button> playerPlateButton, leaderboardButton, championshipButton;
    Corvel::Ref<Corvel::Image> userAvatarImage;
    Corvel::Ref<Corvel::Text> userNameText, userScoreText, userChampPlaceText;
    Corvel::PopupTemplate profilePopupTemplate;  // carries a ProfilePopup
    Corvel::Ref<LevelLoader> levelLoader;        // found in the scene at creation when not set

    void RefreshScore();
    Corvel::Routine SetUserPanelButtonEnable();
    ProfilePopup* ShowProfilePopup();
    void OnPlayerPlatePressed();
    void OnLeaderboardButtonPressed();
    void OnChampionshipButtonPressed();

    void OnUserAvatarChanged(const Corvel::SpritePtr& sprite);
    void FacebookAvatarOnLoaded(const Corvel::SpritePtr& sprite);
    void FacebookNameOnReceived(const std::string& name);
    void LeaderboardDataOnUpdated(const Corvel::Brivo::LeaderboardRecord& record);
    void ChampionshipUserPlaceOnUpdated(int place);
    void OnUserPlace(const std::string& errorCode, const std::string& boardId, int place, int period);

    bool WaitingRefresh() const { return _waitingRefresh; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Corvel::Routine StartUp();
    Corvel::Routine WaitForOwnRecord();
    void AskUserPlace();
    void ShowAvatar(const Corvel::SpritePtr& sprite);
    static bool HasOwnRecord();

    bool _waitingRefresh = false;
    static inline Corvel::Ref<UserPanel> instance_;
};
