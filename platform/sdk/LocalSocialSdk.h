#pragma once
// LocalSocialSdk: the program's stand-in for the social network. It answers as a working network
// would, at once: initialising succeeds, a login logs in the fixed local test user, and the
// profile request ("me") gives that user's id and names. Every call is written to the engine log
// as "[SocialSdk] <call>"; the token's text never is.

#include "platform/sdk/SocialSdk.h"

#include <mutex>

namespace Corvel::Sdk {

class LocalSocialSdk : public SocialSdk {
public:
    static constexpr const char* LOCAL_USER_ID = "10000000000001";
    static constexpr const char* LOCAL_TOKEN = "local-test-user-token";
    static constexpr const char* LOCAL_FIRST_NAME = "Local";
    static constexpr const char* LOCAL_LAST_NAME = "Tester";

    bool IsInitialized() const override;
    void Init(std::function<void()> onInitComplete) override;
    bool IsLoggedIn() const override;
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void(const SocialLoginResult&)> done) override;
    std::optional<SocialAccessToken> CurrentAccessToken() const override;
    void Api(const std::string& path, SocialHttpMethod method, const SocialFormFields& formFields,
             std::function<void(const SocialApiResult&)> done) override;
    void GetAppLink(std::function<void(const SocialAppLinkResult&)> done) override;
    void ActivateApp() override;
    void LogAppEvent(const std::string& name, std::optional<double> valueToSum,
                     const std::map<std::string, std::string>& parameters) override;

private:
    mutable std::mutex mutex_;
    bool initialized_ = false;
    bool loggedIn_ = false;
};

}  // namespace Corvel::Sdk
