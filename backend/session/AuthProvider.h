#pragma once
// AuthProvider: turns one kind of credentials into a logged-in connection.
//
// - "user.login" goes straight through the communicator's client (no request object); the
//   provider listens to the communicator's MessageReceived for its answer, holding one
//   subscription at a time.
// - An answer "userOnline" or "logoutInProgress" (the server still holds an older login of the
//   account) is retried LOGIN_BUSY_RETRIES times, after 1, 2, 3, 4 and 5 s; the next such answer is
//   handled like any other. A retry is skipped when the connection is gone or a login happened.
// - "auth.reset" (an authorization request) exchanges outside credentials for the device
//   account's credentials before the login.
// - A successful login is "ok" or "alreadyLoggedIn" (the connection is logged in already), as
//   the client and the communicator count it: either stores the login and password just used as
//   the device credentials (AUTH_UID, AUTH_KEY) and reports success with the answer's "id".
// - The result callback is called once: ("ok", user id) or (code, 0), then dropped.
// Logged answers leave out the values of "ckey", "auth", "authInt" and "password".
//
// The base provider cannot log in by itself: RequestAuth answers "notInitialized". Providers are
// held by shared_ptr (the static provider list, or the auth communicator as its current provider);
// their subscriptions and timers hold them weakly and keep them alive while they run.
// Main thread only.

#include "backend/record/BrivoObject.h"
#include "platform/runtime/Clock.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace Corvel::Brivo {

class BrivoCommunicator;

class AuthProvider : public std::enable_shared_from_this<AuthProvider> {
public:
    using AuthResultCallback = std::function<void(const std::string& error_code, int user_id)>;

    static constexpr const char* DEFAULT_PROVIDER_ID = "__";
    static constexpr const char* NOT_INITIALIZED = "notInitialized";
    static constexpr const char* ALREADY_LOGGED_IN = "alreadyLoggedIn";
    // "ok" and "alreadyLoggedIn": the answers that leave the connection logged in.
    static bool IsLoginSuccess(const std::string& error_code) {
        return error_code == "ok" || error_code == ALREADY_LOGGED_IN;
    }
    static constexpr int LOGIN_BUSY_RETRIES = 5;
    static constexpr std::chrono::milliseconds LOGIN_RETRY_STEP{1000};  // times the retry number
    static constexpr int LOGIN_VERSION = 6;

    AuthProvider() = default;
    virtual ~AuthProvider() = default;
    AuthProvider(const AuthProvider&) = delete;
    AuthProvider& operator=(const AuthProvider&) = delete;

    virtual std::string ProviderId() const { return DEFAULT_PROVIDER_ID; }
    // Drops the callbacks the provider holds, so that a later answer reports nothing.
    virtual void DisposeCallbacks();
    // Starts a login; `reset_auth` first exchanges outside credentials ("auth.reset").
    virtual void RequestAuth(AuthResultCallback callback, bool reset_auth);
    // The creation step that needs the concrete provider (its own id); run once by whoever
    // makes the provider, right after construction.
    virtual void OnCreated() {}

    bool HasAuthResultCallback() const { return static_cast<bool>(mAuthResultCallback); }
    int LoginRetries() const { return mRetry; }

    // The communicator the providers work with (the instance, when one exists).
    static std::shared_ptr<BrivoCommunicator> Communicator();
    // The clock of the communicator's main thread (where the timers run).
    static std::shared_ptr<Clock> SessionClock();

protected:
    virtual void OnAuthResetResponse(const std::string& error_code, const BrivoObjectPtr& response_data);
    virtual void OnAuthLoginResponse(const std::string& error_code, const BrivoObjectPtr& data);
    virtual void InvokeAuthSuccessCallback(int user_id);
    virtual void InvokeAuthFailCallback(const std::string& error_code);

    void RequestLogin(const std::string& provider, const std::string& login, const std::string& password,
                      bool reset_auth);
    void ResetAuthAndLogin(const std::string& provider, const std::string& login, const std::string& password);
    void DoRequestLogin(const std::string& login, const std::string& password);

    AuthResultCallback mAuthResultCallback;
    std::string mLogin;
    std::string mPassword;
    int mRetry = 0;
    std::optional<Clock::TimePoint> mLoginStopwatch;

private:
    void OnLoginMessage(const std::string& message_type, const std::string& error_code, const BrivoObjectPtr& data,
                        int request_id);
    void RetryLogin();
};

}  // namespace Corvel::Brivo
