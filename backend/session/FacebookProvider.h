#pragma once
// FacebookProvider: the social provider over the social network's SDK (Sdk::SocialSdk::Shared()).
//
// Init(onComplete, onFailed) keeps both callbacks (replacing earlier ones), initialises the SDK
// when needed, then:
// - logged in already: requests the player's profile; the first good reply makes the provider
//   Initialized and completes;
// - otherwise: logs in with SUPPORTED_READ_PERMISSIONS. A failed login logs
//   "[FacebookProvider] Login failed. Error: <error>", calls onFailed, forgets both callbacks and
//   raises InitializationFailed. A good login with an access token requests the profile (each
//   good reply completes), and asks for the application link (kept without its query).
// Completing calls onComplete, forgets both callbacks, raises InitializationComplete and then the
// static InstanceInitializationComplete. A profile reply with an error only logs
// "[FacebookProvider] response error: <error>"; so does one that is not a JSON object.
//
// PrepareProfile builds the player's profile from the reply: "uid" before "id", the names, and the
// picture of "picture"."data"."url" when that is an absolute http(s) address. Without one, the
// photo addresses are the picture host's (PictureHost(): a setting ending in "/", empty until
// set, and then there are none) followed by the percent-encoded id and
// "/picture/?width=50&height=50" (small) or "/picture/?width=100&height=100" (medium).
//
// One instance, created on first use. Main thread only; the SDK answers there.

#include "backend/session/FacebookUserProfile.h"
#include "backend/session/SocialProvider.h"
#include "platform/sdk/SocialSdk.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel::Social {

class FacebookProvider : public SocialProvider {
public:
    static constexpr const char* NETWORK_TYPE = "FB";
    static inline const std::vector<std::string> SUPPORTED_READ_PERMISSIONS{"gaming_profile"};
    static constexpr const char* PROFILE_PATH = "me";
    static constexpr const char* PROFILE_FIELDS = "id,first_name,last_name,picture";
    static constexpr const char* SMALL_PICTURE_SUFFIX = "/picture/?width=50&height=50";
    static constexpr const char* MEDIUM_PICTURE_SUFFIX = "/picture/?width=100&height=100";

    struct RequestProfilesQueueItem {};

    // Raised after the instance's own InitializationComplete.
    static inline Event<> InstanceInitializationComplete;

    static std::shared_ptr<FacebookProvider> Instance();
    // The instance exists and is Initialized.
    static bool InstanceInitialized();

    static std::string PictureHost();
    // A base address ending in "/" (one is added when missing); empty turns the fallback off.
    static void SetPictureHost(std::string base);

    // Made by Instance only; public for make_shared.
    FacebookProvider();

    bool IsLoggedIn() const;
    // The SDK's token of the logged-in user; none when nobody is logged in.
    std::optional<Sdk::SocialAccessToken> CurrentAccessToken() const;

    void Init(Callback onComplete, Callback onFailed) override;
    std::string GetPlayerUserID() const override;

    std::shared_ptr<FacebookUserProfile> PrepareProfile(const BrivoObjectPtr& data);
    // Parses the reply first; none (and a log line) when it is not a JSON object.
    std::shared_ptr<FacebookUserProfile> PrepareProfile(std::string_view json);
    bool AssertResult(const std::string& error) const;

    const std::string& AppLink() const { return mAppLink; }

private:
    static std::shared_ptr<Sdk::SocialSdk> Network();
    std::weak_ptr<FacebookProvider> Weak();
    void OnInitComplete();
    void OnLoginResult(const Sdk::SocialLoginResult& result);
    void RequestProfile(bool afterLogin);
    void OnProfileReply(const Sdk::SocialApiResult& result, bool afterLogin);
    void CompleteInitialization();

    static inline std::shared_ptr<FacebookProvider> sInstance;
    std::deque<RequestProfilesQueueItem> mRequestProfilesQueue;
    std::string mAppLink;
    Callback mInitializationCompleteCallback;
    Callback mInitializationFailedCallback;
};

}  // namespace Corvel::Social
