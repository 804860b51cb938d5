/*
 * Plays a social network with one fixed user, answering each request before the call returns. Two
 * flags make up its state: Init sets one, a login sets the other, and the access token and the
 * profile request depend on the login alone. The mutex guards just these flags and is released
 * before a callback runs, so a callback may call back into the object. Nothing here clears the
 * flags again.
 */
#include "platform/sdk/LocalSocialSdk.h"

#include "platform/runtime/EngineLog.h"

#include <nlohmann/json.hpp>

namespace Corvel::Sdk {

namespace {
void LogCall(const std::string& call) { EngineLog::Log("[SocialSdk] " + call); }
}  // namespace

bool LocalSocialSdk::IsInitialized() const {
    std::lock_guard lock(mutex_);
    return initialized_;
}

void LocalSocialSdk::Init(std::function<void()> onInitComplete) {
    LogCall("init");
    {
        std::lock_guard lock(mutex_);
        initialized_ = true;
    }
    if (onInitComplete) onInitComplete();
}

bool LocalSocialSdk::IsLoggedIn() const {
    std::lock_guard lock(mutex_);
    return loggedIn_;
}

// The permissions are only logged, and the login succeeds whatever they are, even with an empty
// list.
void LocalSocialSdk::LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                              std::function<void(const SocialLoginResult&)> done) {
    std::string list;
    // The comma goes before each entry but the first, so "a" and "b" give "a,b".
    for (const auto& p : permissions) list += (list.empty() ? "" : ",") + p;
    LogCall("logInWithReadPermissions " + list + " -> logged in as the local test user " + LOCAL_USER_ID);
    {
        std::lock_guard lock(mutex_);
        loggedIn_ = true;
    }
    if (done) done(SocialLoginResult{});
}

std::optional<SocialAccessToken> LocalSocialSdk::CurrentAccessToken() const {
    // IsLoggedIn takes the lock itself; holding mutex_ around this call would deadlock, as
    // std::mutex is not recursive.
    if (!IsLoggedIn()) return std::nullopt;
    return SocialAccessToken{LOCAL_USER_ID, LOCAL_TOKEN};
}

void LocalSocialSdk::Api(const std::string& path, SocialHttpMethod method, const SocialFormFields& formFields,
                         std::function<void(const SocialApiResult&)> done) {
    LogCall("api " + SocialHttpMethodName(method) + " " + path);
    SocialApiResult result;
    // The login is checked before the path, so an unknown path asked for while logged out reports
    // "not logged in". Both failures reach the caller through result.error, in the same callback
    // as a success.
    if (!IsLoggedIn()) {
        result.error = "not logged in";
    } else if (path != "me") {
        result.error = "unknown path " + path;
    } else {
        nlohmann::ordered_json me{{"id", LOCAL_USER_ID}, {"first_name", LOCAL_FIRST_NAME}, {"last_name", LOCAL_LAST_NAME}};
        result.rawResult = me.dump();
    }
    if (done) done(result);
}

void LocalSocialSdk::GetAppLink(std::function<void(const SocialAppLinkResult&)> done) {
    LogCall("getAppLink");
    if (done) done(SocialAppLinkResult{});
}

void LocalSocialSdk::ActivateApp() { LogCall("activateApp"); }

void LocalSocialSdk::LogAppEvent(const std::string& name, std::optional<double> valueToSum,
                                 const std::map<std::string, std::string>& parameters) {
    std::string text = "logAppEvent " + name;
    // std::to_string prints six decimals, so 4.99 is logged as 4.990000; a missing value adds
    // nothing to the line.
    if (valueToSum) text += " " + std::to_string(*valueToSum);
    for (const auto& [key, value] : parameters) text += " " + key + "=" + value;
    LogCall(text);
}

}  // namespace Corvel::Sdk
