#pragma once
// SocialProvider: the base of the social-network providers (Facebook is the one here).
//
// - Initialized: true once the provider has a logged-in user and the player's profile.
// - InitializationComplete / InitializationFailed: raised when Init ends either way; each handler
//   is called apart and one that throws is logged.
// - LoggedOut: raised when the provider's user logs out (the login providers clear their
//   bind-done flag on it).
// - The profiles cache keeps profiles that have an id and a first name, by combined id.
// Main thread only; subscribing is safe from any thread.

#include "backend/session/SocialUserProfile.h"
#include "platform/runtime/Event.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace Corvel::Social {

class SocialProvider : public std::enable_shared_from_this<SocialProvider> {
public:
    using Callback = std::function<void()>;

    explicit SocialProvider(std::string networkType) : networkType_(std::move(networkType)) {}
    virtual ~SocialProvider() = default;
    SocialProvider(const SocialProvider&) = delete;
    SocialProvider& operator=(const SocialProvider&) = delete;

    Event<> LoggedOut;
    Event<> InitializationComplete;
    Event<> InitializationFailed;

    bool Initialized() const { return initialized_; }
    const std::string& NetworkType() const { return networkType_; }
    const SocialUserProfilePtr& PlayerProfile() const { return playerProfile_; }

    virtual void Init(Callback onComplete, Callback onFailed) = 0;
    virtual std::string GetPlayerUserID() const = 0;

    static const std::map<std::string, SocialUserProfilePtr>& ProfilesCache() { return mProfilesCache; }

protected:
    static void AddProfileToCache(const SocialUserProfilePtr& profile);
    void DispatchEventInitializationComplete();
    void DispatchEventInitializationFailed();
    static void RaiseLogged(const char* name, const Event<>& event);

    bool initialized_ = false;
    SocialUserProfilePtr playerProfile_;

private:
    std::string networkType_;
    static inline std::map<std::string, SocialUserProfilePtr> mProfilesCache;
};

}  // namespace Corvel::Social
