#pragma once
// FacebookAuthProvider: the bind provider of the social network ("fb"). It logs in with the
// social login through "auth.reset" (which gives the device account's credentials), asks whether
// the social login has an account ("auth.exists"), and binds it to the current device account
// ("auth.bind": "ckey", "provider", "login", "auth", "loginInt", "authInt").
//
// - No logged-in social user: RequestAuth fails with "notInitialized", RequestBind answers
//   "notInitialized", CheckAuthExists returns false. While the social provider has not finished
//   initialising, each of these (and creation, unless already bound) subscribes once to
//   FacebookProvider::InstanceInitializationComplete; when it fires and the communicator is logged
//   in with the account's existence unknown, the provider asks "auth.exists".
// - A login answered "ok" sets the bind-done flag; a bind that is done is "ok" without a request.
// - Once bound, the social provider's LoggedOut clears the flag (one subscription at most).
// The bind log line leaves out the values of "ckey", "auth" and "authInt". Main thread only.

#include "backend/session/BindProvider.h"

#include <string>

class FacebookAuthProvider : public Corvel::Brivo::BindProvider {
public:
    static constexpr const char* PROVIDER_ID = "fb";
    static constexpr const char* AUTH_BIND = "auth.bind";

    std::string ProviderId() const override { return PROVIDER_ID; }
    void OnCreated() override;
    void RequestAuth(AuthResultCallback callback, bool reset_auth) override;
    void RequestBind(BindResultCallback bind_callback) override;
    std::string GetUserId() const override;
    using BindProvider::CheckAuthExists;
    bool CheckAuthExists(CheckAuthExistsCallback callback) override;

protected:
    void OnAuthLoginResponse(const std::string& error_code, const Corvel::BrivoObjectPtr& data) override;
    void OnBindDone() override;

private:
    void SubscribeInitializationComplete();
    void OnFacebookProviderInitializationComplete();
    void OnLoggedOut();
    std::weak_ptr<FacebookAuthProvider> Weak();
};
