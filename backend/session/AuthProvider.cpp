#include "backend/session/AuthProvider.h"

#include "backend/record/DebugLogger.h"
#include "backend/transport/Analytics.h"
#include "backend/session/BrivoCommunicator.h"
#include "backend/session/BrivoCommunicatorRequest.h"
#include "backend/transport/BrivoPrefs.h"
#include "backend/session/SharedPrefs.h"
#include "backend/transport/BrivoClient.h"
#include "backend/transport/BrivoConfig.h"

namespace Corvel::Brivo {

namespace {
constexpr const char* kUserLogin = "user.login";
constexpr const char* kAuthReset = "auth.reset";

std::int64_t ElapsedMs(Clock::TimePoint since) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(AuthProvider::SessionClock()->Now() - since).count();
}
}  // namespace

std::shared_ptr<BrivoCommunicator> AuthProvider::Communicator() {
    return BrivoCommunicator::InstanceInitialized() ? BrivoCommunicator::Instance() : nullptr;
}

std::shared_ptr<Clock> AuthProvider::SessionClock() {
    auto communicator = Communicator();
    return communicator ? communicator->MainThread().GetClock() : Dispatcher::Main().GetClock();
}

void AuthProvider::DisposeCallbacks() { mAuthResultCallback = nullptr; }

void AuthProvider::RequestAuth(AuthResultCallback callback, bool reset_auth) {
    mAuthResultCallback = std::move(callback);
    InvokeAuthFailCallback(NOT_INITIALIZED);
}

void AuthProvider::RequestLogin(const std::string& provider, const std::string& login, const std::string& password,
                                bool reset_auth) {
    if (reset_auth)
        ResetAuthAndLogin(provider, login, password);
    else
        DoRequestLogin(login, password);
}

void AuthProvider::ResetAuthAndLogin(const std::string& provider, const std::string& login,
                                     const std::string& password) {
    auto communicator = Communicator();
    if (!communicator) return;
    auto data = BrivoObject::Create({{"ckey", BrivoConfig::ClientKey()},
                                     {"provider", provider},
                                     {"login", login},
                                     {"auth", password}});
    const Clock::TimePoint started = SessionClock()->Now();
    std::weak_ptr<AuthProvider> weak = weak_from_this();
    auto request = communicator->CreateRequest(kAuthReset, nullptr);
    request->RequestAuth(data, [weak, started](const std::string& error_code, const BrivoObjectPtr& answer) {
        Analytics::TrackEvent(kAuthReset, BrivoObject::Create({{"request_time", ElapsedMs(started)}}));
        if (auto self = weak.lock()) self->OnAuthResetResponse(error_code, answer);
    });
}

void AuthProvider::OnAuthResetResponse(const std::string& error_code, const BrivoObjectPtr& response_data) {
    if (error_code != "ok") {
        InvokeAuthFailCallback(error_code);
        return;
    }
    const std::string uid = response_data ? response_data->SafeGetString("uid", "") : std::string();
    const std::string password = response_data ? response_data->SafeGetString("password", "") : std::string();
    DoRequestLogin(uid, password);
}

void AuthProvider::DoRequestLogin(const std::string& login, const std::string& password) {
    mLogin = login;
    mPassword = password;
    auto communicator = Communicator();
    if (!communicator) return;

    auto data = BrivoObject::Create();
    if (auto extra = BrivoConfig::LoginParameters())
        for (const auto& [key, value] : *extra) data->Set(key, value);
    data->Set("login", login).Set("auth", password).Set("loginGame", true).Set("version", LOGIN_VERSION);
    if (auto appInfo = BrivoConfig::AppInfo()) data->Set("appInfo", *appInfo);
    if (BrivoConfig::CompressionEnabled()) data->Set("flagCanPack", true);

    communicator->MessageReceived.Remove(this, MethodId<&AuthProvider::OnLoginMessage>());
    communicator->MessageReceived.Add(
        BrivoCommunicator::MessageReceivedEvent::Bind<&AuthProvider::OnLoginMessage>(weak_from_this()));
    mLoginStopwatch = SessionClock()->Now();
    if (auto client = communicator->Client(); client && client->SendRequest(kUserLogin, data) != 0)
        communicator->WatchLogin();
}

void AuthProvider::OnLoginMessage(const std::string& message_type, const std::string& error_code,
                                  const BrivoObjectPtr& data, int request_id) {
    if (message_type != kUserLogin) return;
    if (auto communicator = Communicator())
        communicator->MessageReceived.Remove(this, MethodId<&AuthProvider::OnLoginMessage>());
    if ((error_code == "userOnline" || error_code == "logoutInProgress") && mRetry < LOGIN_BUSY_RETRIES) {
        ++mRetry;
        std::weak_ptr<AuthProvider> weak = weak_from_this();
        auto communicator = Communicator();
        Dispatcher& main = communicator ? communicator->MainThread() : Dispatcher::Main();
        main.PostAfter(LOGIN_RETRY_STEP * mRetry, [weak] {
            if (auto self = weak.lock()) self->RetryLogin();
        });
        return;
    }
    mRetry = 0;
    OnAuthLoginResponse(error_code, data);
}

void AuthProvider::RetryLogin() {
    auto communicator = Communicator();
    if (!communicator || !communicator->Connected() || communicator->LoggedIn()) return;
    DoRequestLogin(mLogin, mPassword);
}

void AuthProvider::OnAuthLoginResponse(const std::string& error_code, const BrivoObjectPtr& data) {
    std::optional<Clock::TimePoint> started = mLoginStopwatch;
    mLoginStopwatch.reset();
    DebugLogger::Log("[AuthProvider] OnAuthLoginResponse " + error_code + " " +
                     (data ? DebugLogger::MessageText(data, DebugLogger::JsonForm::Own) : std::string()));
    auto properties = BrivoObject::Create();
    properties->Set("request_time", started ? BrivoValue(ElapsedMs(*started)) : BrivoValue());
    Analytics::TrackEvent(kUserLogin, properties);
    if (IsLoginSuccess(error_code) && !mLogin.empty() && !mPassword.empty()) {
        SharedPrefs::SetString(BrivoPrefs::AUTH_UID(), mLogin);
        SharedPrefs::SetString(BrivoPrefs::AUTH_KEY(), mPassword);
    }
    mLogin.clear();
    mPassword.clear();
}

void AuthProvider::InvokeAuthSuccessCallback(int user_id) {
    if (!mAuthResultCallback) return;
    auto callback = std::move(mAuthResultCallback);
    mAuthResultCallback = nullptr;
    callback("ok", user_id);
}

void AuthProvider::InvokeAuthFailCallback(const std::string& error_code) {
    if (!mAuthResultCallback) return;
    auto callback = std::move(mAuthResultCallback);
    mAuthResultCallback = nullptr;
    callback(error_code, 0);
}

}  // namespace Corvel::Brivo
