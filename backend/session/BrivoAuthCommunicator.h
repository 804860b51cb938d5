#pragma once
// BrivoAuthCommunicator: decides how the device logs in and keeps the result.
//
// - Providers are registered with AddAuthProvider<T> (one per type) in a list shared by every
//   instance; the default provider (stored device credentials) is never listed and is made
//   whenever it becomes current.
// - Authorize: a stored device key picks the default provider; else the first listed one (with
//   "auth.reset"). "noSuchUser", "noSuchAuth" and "notInitialized" move on to the next listed
//   provider; after the last one the device registers ("auth.register"), stores the issued
//   credentials and logs in with them. Any other failure ends the authorization with its code.
// - After a login the bind providers whose account is known to be missing are asked to bind
//   (all of them after RebindAllProvidersAfterAuthorization).
// - The result callback is called once: ("ok", user id) or (code, 0). Success is decided by the
//   user id alone.
// - UserID is cached and kept under LOGIN_USER_ID as decimal text.
// Events: AccountRegisterResponse(code, user id) after every answer to "auth.register";
// AccountBindingCollision(provider, user name) when a social login already belongs to another
// account. Handlers are called each apart; one that throws is logged and the next still runs.
// Main thread only; subscribing is safe from any thread.

#include "backend/session/AuthProvider.h"
#include "backend/session/BindProvider.h"
#include "platform/runtime/Event.h"

#include <memory>
#include <string>
#include <vector>

namespace Corvel::Brivo {

class BrivoCommunicator;

class BrivoAuthCommunicator : public std::enable_shared_from_this<BrivoAuthCommunicator> {
public:
    using AuthResultCallback = AuthProvider::AuthResultCallback;
    using AccountBindingCollisionHandler =
        std::function<void(const std::shared_ptr<BindProvider>& provider, const std::string& user_name)>;
    using ProviderList = std::vector<std::shared_ptr<AuthProvider>>;

    static constexpr const char* AUTH_REGISTER = "auth.register";

    explicit BrivoAuthCommunicator(std::weak_ptr<BrivoCommunicator> communicator);

    Event<const std::string& /*error_code*/, int /*user_id*/> AccountRegisterResponse;
    Event<const std::shared_ptr<BindProvider>& /*provider*/, const std::string& /*user_name*/> AccountBindingCollision;

    bool JustRegistered = false;

    // ---- providers (shared by every instance) ----
    template <class T>
    static std::shared_ptr<T> AddAuthProvider() {
        if (auto found = GetAuthProvider<T>()) return found;
        auto created = std::make_shared<T>();
        created->OnCreated();
        Providers().push_back(created);
        return created;
    }
    template <class T>
    static std::shared_ptr<T> GetAuthProvider() {
        for (auto& p : Providers())
            if (auto t = std::dynamic_pointer_cast<T>(p)) return t;
        return nullptr;
    }
    static std::shared_ptr<AuthProvider> GetAuthProvider(const std::string& provider_id);
    static const ProviderList& AuthProviders() { return Providers(); }
    static std::shared_ptr<AuthProvider> CurrentProvider();

    // ---- authorization ----
    void Authorize(AuthResultCallback callback);
    void AuthorizeWithCurrentProvider(AuthResultCallback callback);
    bool SetCurrentProvider(const std::shared_ptr<AuthProvider>& provider);
    void SwitchToDefaultProvider() { SwitchToDefaultAuthProvider(); }
    void BindAllProviders(bool force_all, BindProvider::BindResultCallback single_bind_callback);
    // Forgets the device account (stored id and credentials, bind flags) and makes `provider` current.
    void ClearAuthDataAndSetCurrentProvider(const std::shared_ptr<AuthProvider>& provider);
    static void RebindAllProvidersAfterAuthorization();
    static bool RebindAllProvidersPending();
    void InvokeAccountBindingCollisionEvent(const std::shared_ptr<BindProvider>& provider, const std::string& user_name);

    int UserID();
    void SetUserID(int user_id);

private:
    static ProviderList& Providers();
    void CurrentProviderRequestAuth();
    void OnCurrentProviderAuthResult(const std::string& error_code, int user_id);
    void SwitchToNextAuthProvider(bool create_default);
    void SwitchToDefaultAuthProvider();
    void InvokeAuthSuccessCallback(int user_id);
    void InvokeAuthFailCallback(const std::string& error_code);
    void RequestRegister();
    void OnRegisterResponse(const std::string& error_code, const BrivoObjectPtr& data, Clock::TimePoint started);
    AuthProvider::AuthResultCallback ResultCallback();
    template <class... Args>
    void RaiseEach(const char* name, const Event<Args...>& event, Args... args);

    std::weak_ptr<BrivoCommunicator> _communicator;
    int _userID = 0;
    AuthResultCallback _authResultCallback;
};

}  // namespace Corvel::Brivo
