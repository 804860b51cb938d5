#pragma once
// SocialSdk: the social network's SDK as the backend's social provider and the game see it:
// initialise, log in with read permissions, the current access token, requests on the network's
// API (the player's profile), the application link, and app events.
//
// Contract:
// - Every call is made on the main thread, and every result callback runs on the main thread,
//   exactly once. A callback may run inside the call (the stand-ins answer at once), so a caller
//   must not rely on the call returning first.
// - A result with an empty `error` succeeded. A login that succeeded leaves IsLoggedIn() true and
//   an access token current.
// - The access token's text is a secret: nothing here logs it, and neither may a caller.
// Shared() is the SDK the backend and the game use; until SetShared installs another it is the
// program's stand-in (LocalSocialSdk). Shared()/SetShared are safe from any thread.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Corvel::Sdk {

struct SocialAccessToken {
    std::string userId;
    std::string tokenString;
};

struct SocialLoginResult {
    std::string error;  // empty on success
    bool cancelled = false;
};

// The answer of an API request: the raw JSON reply text, or an error.
struct SocialApiResult {
    std::string error;  // empty on success
    std::string rawResult;
};

struct SocialAppLinkResult {
    std::string error;
    std::string url;  // empty when the application was not opened through a link
};

enum class SocialHttpMethod { Get, Post };

using SocialFormFields = std::map<std::string, std::string>;

class SocialSdk {
public:
    virtual ~SocialSdk() = default;

    virtual bool IsInitialized() const = 0;
    virtual void Init(std::function<void()> onInitComplete) = 0;
    virtual bool IsLoggedIn() const = 0;
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                          std::function<void(const SocialLoginResult&)> done) = 0;
    // The token of the logged-in user; none when nobody is logged in.
    virtual std::optional<SocialAccessToken> CurrentAccessToken() const = 0;
    virtual void Api(const std::string& path, SocialHttpMethod method, const SocialFormFields& formFields,
                     std::function<void(const SocialApiResult&)> done) = 0;
    virtual void GetAppLink(std::function<void(const SocialAppLinkResult&)> done) = 0;
    // The application came to the front (reported to the network's app analytics).
    virtual void ActivateApp() = 0;
    virtual void LogAppEvent(const std::string& name, std::optional<double> valueToSum,
                             const std::map<std::string, std::string>& parameters) = 0;

    static std::shared_ptr<SocialSdk> Shared();
    // nullptr puts the program's stand-in back.
    static void SetShared(std::shared_ptr<SocialSdk> sdk);
};

std::string SocialHttpMethodName(SocialHttpMethod method);

}  // namespace Corvel::Sdk
