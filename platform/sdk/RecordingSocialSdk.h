#pragma once
// RecordingSocialSdk: the test fake of the social network's SDK. Every call goes into the shared
// Recorder as "<service>.<call>(<args>)" with texts in RecordedValue form:
//   social.init()
//   social.logInWithReadPermissions("gaming_profile")
//   social.api("me", GET, "fields=id,first_name,last_name,picture")
//   social.getAppLink()
//   social.activateApp()
//   social.logAppEvent("name", 2.5, "key=value")       (null without a value)
// It answers at once, inside the call, as the test scripted it: a login that succeeds logs in
// the scripted user; an API path without a script answers the error "unscripted path <path>".
// Queries (IsInitialized, IsLoggedIn, CurrentAccessToken) are not recorded. Main thread only,
// like the SDK.

#include "platform/sdk/Recorder.h"
#include "platform/sdk/SocialSdk.h"

#include <memory>

namespace Corvel::Sdk {

class RecordingSocialSdk : public SocialSdk {
public:
    static constexpr const char* DEFAULT_SERVICE = "social";

    explicit RecordingSocialSdk(std::shared_ptr<Recorder> recorder, std::string service = DEFAULT_SERVICE);

    // ---- the script
    void SetInitialized(bool initialized) { initialized_ = initialized; }
    // Logged in as `token`'s user already (none: logged out).
    void SetLoggedIn(std::optional<SocialAccessToken> token);
    // What the next logins answer; a success logs in as `token` (none: logged in without a token).
    void ScriptLogin(SocialLoginResult result, std::optional<SocialAccessToken> token);
    void ScriptApi(const std::string& path, SocialApiResult result);
    void ScriptAppLink(SocialAppLinkResult result) { appLink_ = std::move(result); }

    // ---- the SDK
    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void()> onInitComplete) override;
    bool IsLoggedIn() const override { return loggedIn_; }
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const SocialLoginResult&)> done) override;
    std::optional<SocialAccessToken> CurrentAccessToken() const override { return loggedIn_ ? token_ : std::nullopt; }
    void Api(const std::string& path, SocialHttpMethod method, const SocialFormFields& formFields,
             std::function<void(const SocialApiResult&)> done) override;
    void GetAppLink(std::function<void(const SocialAppLinkResult&)> done) override;
    void ActivateApp() override;
    void LogAppEvent(const std::string& name, std::optional<double> valueToSum,
                     const std::map<std::string, std::string>& parameters) override;

    Recorder& GetRecorder() const { return *recorder_; }
    // Every call recorded by this fake, as Text().
    std::vector<std::string> CallTexts() const { return recorder_->Texts(service_); }

private:
    std::shared_ptr<Recorder> recorder_;
    std::string service_;
    bool initialized_ = false;
    bool loggedIn_ = false;
    std::optional<SocialAccessToken> token_;
    SocialLoginResult login_;
    std::optional<SocialAccessToken> loginToken_ = SocialAccessToken{"social-user-1", "social-token-1"};
    std::map<std::string, SocialApiResult> api_;
    SocialAppLinkResult appLink_;
};

}  // namespace Corvel::Sdk
