#pragma once
// PlayerPrefsHelper: the one writer of the preference values that must not be lost (levels,
// coins, purchase flags, login id, ...), and the checks of the stored purchase flags.
//
// A verified write stores the value, saves the store at once and reads the value back: it stuck
// only when the save reported success and the store holds exactly the written value. A write that
// did not stick is kept as a retry and the no-space popup is shown (once while it exists: later
// failures only add retries); its first button hides it and runs every kept retry in order. A
// retry that fails again, or throws, is kept again; the others still run. Other parts hand in
// their own retries with CastNoSpacePopup.
//
// Main thread only; the static checks read the store at every call.

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Popup.h"
#include "platform/ui/PopupTemplate.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class PlayerPrefsHelper : public Corvel::Component {
public:
    using Retry = std::function<void()>;
    using TimePoint = std::chrono::system_clock::time_point;

    static constexpr const char* HAS_PAYED = "payer";
    static constexpr const char* NO_ADS = "NoAds";
    static constexpr const char* SUBSCRIPTION_ACTIVE = "SubscribtionActive";
    static constexpr const char* SUBSCRIPTION_SHOWN = "SubscribtionShown";
    static constexpr const char* SUBSCRIPTION_REWARD_TS = "SubscribtionRewardTS";
    static constexpr const char* NO_SPACE_WINDOW = "fbPopup";  // the window name analytics gets
    static constexpr double SUBSCRIPTION_REWARD_HOURS = 24.0;
    // The no-space popup's texts (localisation keys).
    static constexpr const char* NO_SPACE_MESSAGE_KEY = "NO_SPACE_MESSAGE";
    static constexpr const char* NO_SPACE_RETRY_KEY = "NO_SPACE_RETRY";

    // The cached writer, else the first PlayerPrefsHelper of the loaded scenes (cached; may be null).
    static PlayerPrefsHelper* Instance();

    Corvel::PopupTemplate NoSpacePopupTemplate = DefaultNoSpacePopup();

    void SetInt(const std::string& key, int value);
    void SetString(const std::string& key, const std::string& value);
    // SetInt of Instance(); a plain write and save when the scene has no writer.
    static void StoreInt(const std::string& key, int value);
    void CastNoSpacePopup(Retry retry);
    void CastAllCalbacks();

    std::size_t QueuedRetries() const { return callbacks.size(); }
    Corvel::Popup* NoSpacePopup() const { return noSpacePopup.Get(); }

    // ---- the purchase-state checks
    static bool CheckAdsAllowed();
    static bool CheckSubscriptionActive();
    static void SaveSubscriptionRewardReceivedTime();
    static bool CheckSubscriptionRewardReady();
    static std::int64_t GetTimestamp(TimePoint time);
    static TimePoint DateTimeFromTimestamp(std::int64_t seconds);

    // The no-space popup without a look of its own (the window front end gives it one): a
    // localised message and one button; it is destroyed when hidden.
    static Corvel::PopupTemplate DefaultNoSpacePopup();

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Writes, saves and reads back; false when the value did not stick.
    template <class T>
    void VerifiedWrite(const std::string& key, const T& value);

    std::vector<Retry> callbacks;
    Corvel::Ref<Corvel::Popup> noSpacePopup;
};
