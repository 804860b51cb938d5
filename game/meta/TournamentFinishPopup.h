#pragma once
// TournamentFinishPopup: the popup of a finished tournament. It shows the player's place, the
// prize of that place and the coin count; its collect button asks the server for the prize
// ("champ.finish") and, only once the server answered "ok", credits the server's reward, counts it
// down into the coin label and closes. A press while a collection is under way sends nothing; a
// press that got no reply within REPLY_WAIT_SECONDS may be made again (a dropped connection drops
// the request without an answer). A failed collection credits nothing and closes the popup.
//
// The coins are credited even when the popup is gone by the time the reply arrives, and a second
// "ok" for the same popup credits nothing. Main thread only.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Routine.h"
#include "platform/ui/Button.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/Text.h"
#include "platform/ui/Tween.h"

#include <memory>
#include <string>

class TournamentFinishPopup : public Corvel::Component {
public:
    static constexpr double COUNT_SECONDS = 1.5;        // scaled
    static constexpr double HIDE_DELAY_SECONDS = 1.0;   // scaled
    static constexpr double REPLY_WAIT_SECONDS = 15.0;  // real
    static constexpr const char* LOCATION = "Championship";

    // ---- scene-set
    Corvel::Ref<Corvel::Text> userPlaceText, userRewardText;
    Corvel::Ref<Corvel::Text> userCoinsText;                  // may be empty
    Corvel::Ref<Corvel::ParticleSystem> rewardCoinsParticles;  // may be empty
    Corvel::Ref<Corvel::Button> collectButton;                // made non-interactable while collecting

    int _reward = 0;
    int _startUserCurrency = 0;

    // Waits for the prize table, fills the labels for `place` and shows the popup.
    Corvel::Routine ShowPopup(int place);
    // The collect button.
    void OnButtonClick();
    // The "champ.finish" reply.
    void UserAddReward(const std::string& errorCode, int reward, int place);
    Corvel::Routine WaitHidePopup();
    void HidePopup();

    bool Collecting() const { return collecting_; }
    bool Credited() const { return *credited_; }

protected:
    void Awake() override;

private:
    // What a successful reply does whether or not the popup is still there.
    static void Credit(int reward, int place);
    Corvel::Routine WaitForReply();
    void SetCollecting(bool collecting);
    void ShowCoins(int value);

    bool collecting_ = false;
    // Shared with the reply handlers, which outlive the popup.
    std::shared_ptr<bool> credited_ = std::make_shared<bool>(false);
    Corvel::RoutineHandle replyWait_;
    Corvel::TweenPtr countDown_;
};
