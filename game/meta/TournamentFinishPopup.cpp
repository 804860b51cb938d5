/*
 * Shows the prize of a finished tournament and pays it out once the server confirms it. A press
 * sends the request and starts a time limit; the reply ends up in UserAddReward, or directly in
 * Credit when the popup no longer exists. Both ways check and set one shared credited flag, so
 * repeated requests pay once. After a confirmed prize a tween moves the amount from the reward
 * label to the coin label, and its end starts the delayed hiding.
 */
#include "game/meta/TournamentFinishPopup.h"

#include "backend/api/BrivoApi.h"
#include "game/app/Currency.h"
#include "game/meta/ChampionshipController.h"
#include "game/services/AnalyticCore.h"
#include "platform/engine/GameObject.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/Popup.h"

namespace {

int Coins() {
    auto* wallet = Currency::Instance();
    return wallet ? wallet->Count() : 0;
}

}  // namespace

void TournamentFinishPopup::Awake() {
    if (auto* particles = rewardCoinsParticles.Get()) particles->gameObject().SetActive(false);
    _startUserCurrency = Coins();
    ShowCoins(_startUserCurrency);
}

void TournamentFinishPopup::ShowCoins(int value) {
    if (auto* coins = userCoinsText.Get()) coins->SetText(std::to_string(value));
}

Corvel::Routine TournamentFinishPopup::ShowPopup(int place) {
    // The routine runs on the controller: it must not touch a popup that is gone.
    Corvel::Ref<TournamentFinishPopup> self = this;
    co_await Corvel::WaitUntil([] {
        const auto& tables = Corvel::Brivo::BrivoApi::Tables();
        return tables && tables->Loaded();
    });
    // The wait can last many frames, so the popup is checked again before any member is used.
    if (!self) co_return;
    _reward = ChampionshipController::RewardForPlace(place);
    if (auto* text = userPlaceText.Get()) text->SetText(std::to_string(place));
    if (auto* text = userRewardText.Get()) text->SetText(std::to_string(_reward));
    ShowCoins(Coins());
    if (auto* popup = GetComponent<Corvel::Popup>()) popup->Show(true);
}

void TournamentFinishPopup::SetCollecting(bool collecting) {
    collecting_ = collecting;
    // The button opens only when nothing is under way and nothing was credited, so
    // SetCollecting(false) after a successful reply still leaves it closed.
    if (auto* button = collectButton.Get()) button->SetInteractable(!collecting && !*credited_);
}

void TournamentFinishPopup::OnButtonClick() {
    if (collecting_ || *credited_) return;
    auto* controller = ChampionshipController::Instance();
    if (!controller) {
        Corvel::EngineLog::Error("[TournamentFinishPopup] no championship to collect the prize from");
        return;
    }
    Corvel::Ref<TournamentFinishPopup> self = this;
    // The handler copies the shared pointer, not the popup's member, so the flag is still valid
    // after the popup is destroyed. If two requests are then answered "ok", the first sets it and
    // the second finds it set.
    auto credited = credited_;
    const bool sent = controller->GetRewardAndFinish([self, credited](const std::string& errorCode, int reward,
                                                                      int place) {
        if (auto* popup = self.Get()) {
            popup->UserAddReward(errorCode, reward, place);
        } else if (errorCode == "ok" && !*credited) {
            *credited = true;
            Credit(reward, place);
        }
    });
    if (!sent) {
        Corvel::EngineLog::Error("[TournamentFinishPopup] the prize request could not be made");
        return;
    }
    // Done only after the request was sent: a request that could not be made leaves the button
    // usable and starts no time limit.
    SetCollecting(true);
    replyWait_ = StartRoutine(WaitForReply());
    controller->GetChampionshipData();
}

Corvel::Routine TournamentFinishPopup::WaitForReply() {
    // Real time is used, so a slowed or paused game clock does not lengthen the wait. The timeout
    // cancels nothing: a late "ok" is still credited.
    co_await Corvel::WaitRealSeconds(REPLY_WAIT_SECONDS);
    Corvel::EngineLog::Warning("[TournamentFinishPopup] no answer to the prize request: it may be asked again");
    SetCollecting(false);
}

// A reward of 0 is neither reported nor added to the wallet, but the championship is still marked
// as finished. The method is static and works through the instances only, so it needs no popup.
void TournamentFinishPopup::Credit(int reward, int place) {
    if (reward != 0) {
        if (auto* analytics = AnalyticCore::Instance()) analytics->CastChampionshipFinished(place, reward);
        if (auto* wallet = Currency::Instance()) wallet->Add(reward, LOCATION);
    }
    if (auto* controller = ChampionshipController::Instance()) controller->ChampionshipIsFinished = true;
}

void TournamentFinishPopup::UserAddReward(const std::string& errorCode, int reward, int place) {
    // Without this the time limit could still run out after the reply and announce that the prize
    // may be asked for again.
    StopRoutine(replyWait_);
    if (*credited_) return;
    if (errorCode != "ok") {
        Corvel::EngineLog::Error("[TournamentFinishPopup] the prize was not given: " + errorCode);
        SetCollecting(false);
        // SetCollecting(false) has just opened the button, because nothing was credited; it is
        // closed again for the time until the popup hides.
        if (auto* button = collectButton.Get()) button->SetInteractable(false);
        StartRoutine(WaitHidePopup());
        return;
    }
    *credited_ = true;
    SetCollecting(false);
    Credit(reward, place);

    // The count-down shows what was credited: the server's reward, not the table's.
    _reward = reward;
    if (auto* particles = rewardCoinsParticles.Get()) {
        particles->gameObject().SetActive(true);
        particles->Play();
    }
    Corvel::Ref<TournamentFinishPopup> self = this;
    // With 200 coins at the start and a reward of 50, the value 20 shows 20 as the prize and 200 +
    // 50 - 20 = 230 as the coins; the final 0 shows 250.
    countDown_ = Corvel::Tween::Int(reward, 0, COUNT_SECONDS, [self](int v) {
                     auto* popup = self.Get();
                     if (!popup) return;
                     if (auto* text = popup->userRewardText.Get()) text->SetText(std::to_string(v));
                     // Frames may skip values of the count-down: the coin label follows it to the
                     // credited total, also when the last update jumps to 0.
                     popup->ShowCoins(popup->_startUserCurrency + popup->_reward - v);
                 })
                     ->SetLink(*this)
                     ->OnComplete([self] {
                         if (auto* popup = self.Get()) popup->StartRoutine(popup->WaitHidePopup());
                     });
}

Corvel::Routine TournamentFinishPopup::WaitHidePopup() {
    co_await Corvel::WaitSeconds(HIDE_DELAY_SECONDS);
    HidePopup();
}

void TournamentFinishPopup::HidePopup() {
    if (auto* popup = GetComponent<Corvel::Popup>()) popup->Hide(true);
}
