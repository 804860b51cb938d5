#include "backend/session/FacebookAuthProvider.h"

#include "backend/record/DebugLogger.h"
#include "backend/record/SecretMask.h"
#include "backend/session/BrivoCommunicator.h"
#include "backend/session/BrivoCommunicatorRequest.h"
#include "backend/session/FacebookProvider.h"
#include "backend/session/SharedPrefs.h"
#include "backend/transport/BrivoConfig.h"
#include "backend/transport/BrivoPrefs.h"

using Corvel::BrivoObject;
using Corvel::BrivoObjectPtr;
using Corvel::DebugLogger;
using Corvel::Event;
using Corvel::MethodId;
using Corvel::SharedPrefs;
using Corvel::Brivo::BrivoConfig;
using Corvel::BrivoPrefs;
using Corvel::Social::FacebookProvider;

std::weak_ptr<FacebookAuthProvider> FacebookAuthProvider::Weak() {
    return std::static_pointer_cast<FacebookAuthProvider>(shared_from_this());
}

void FacebookAuthProvider::OnCreated() {
    BindProvider::OnCreated();
    if (!IsBindDone() && !FacebookProvider::InstanceInitialized()) SubscribeInitializationComplete();
}

void FacebookAuthProvider::SubscribeInitializationComplete() {
    auto& event = FacebookProvider::InstanceInitializationComplete;
    event.Remove(this, MethodId<&FacebookAuthProvider::OnFacebookProviderInitializationComplete>());
    event.Add(Event<>::Bind<&FacebookAuthProvider::OnFacebookProviderInitializationComplete>(Weak()));
}

void FacebookAuthProvider::OnFacebookProviderInitializationComplete() {
    DebugLogger::Log("[FacebookAuthProvider] OnFacebookProviderInitializationComplete");
    FacebookProvider::InstanceInitializationComplete.Remove(
        this, MethodId<&FacebookAuthProvider::OnFacebookProviderInitializationComplete>());
    auto communicator = Communicator();
    if (communicator && communicator->LoggedIn() && !AccountExists.has_value()) CheckAuthExists(CheckAuthExistsCallback());
}

void FacebookAuthProvider::RequestAuth(AuthResultCallback callback, bool reset_auth) {
    mAuthResultCallback = std::move(callback);
    auto provider = FacebookProvider::Instance();
    auto token = provider->CurrentAccessToken();
    if (provider->IsLoggedIn() && token) {
        RequestLogin(PROVIDER_ID, token->userId, token->tokenString, reset_auth);
        return;
    }
    if (!FacebookProvider::InstanceInitialized()) SubscribeInitializationComplete();
    InvokeAuthFailCallback(NOT_INITIALIZED);
}

std::string FacebookAuthProvider::GetUserId() const {
    auto provider = FacebookProvider::Instance();
    auto token = provider->CurrentAccessToken();
    return provider->IsLoggedIn() && token ? token->userId : std::string();
}

bool FacebookAuthProvider::CheckAuthExists(CheckAuthExistsCallback callback) {
    const std::string userId = GetUserId();
    if (userId.empty()) return false;
    CheckAuthExists(userId, std::move(callback));
    return true;
}

void FacebookAuthProvider::RequestBind(BindResultCallback bind_callback) {
    DebugLogger::Log("[FacebookAuthProvider] RequestBind");
    mBindResultCallback = std::move(bind_callback);
    if (IsBindDone()) {
        InvokeBindResultCallback("ok");
        return;
    }
    const std::string loginInt = SharedPrefs::GetString(BrivoPrefs::AUTH_UID());
    const std::string authInt = SharedPrefs::GetString(BrivoPrefs::AUTH_KEY());
    auto provider = FacebookProvider::Instance();
    auto token = provider->CurrentAccessToken();
    auto communicator = Communicator();
    if (!loginInt.empty() && !authInt.empty() && provider->IsLoggedIn() && token && communicator) {
        auto data = BrivoObject::Create({{"ckey", BrivoConfig::ClientKey()},
                                         {"provider", PROVIDER_ID},
                                         {"login", token->userId},
                                         {"auth", token->tokenString},
                                         {"loginInt", loginInt},
                                         {"authInt", authInt}});
        DebugLogger::Log("[FacebookAuthProvider] send user.bind " + Corvel::MaskSecrets(data)->ToJSONString());
        std::weak_ptr<FacebookAuthProvider> weak = Weak();
        communicator->CreateRequest(AUTH_BIND, nullptr)
            ->RequestAuth(data, [weak](const std::string& error_code, const BrivoObjectPtr& answer) {
                if (auto self = weak.lock()) self->OnBindResponse(error_code, answer);
            });
        return;
    }
    if (!FacebookProvider::InstanceInitialized()) SubscribeInitializationComplete();
    InvokeBindResultCallback(NOT_INITIALIZED);
}

void FacebookAuthProvider::OnAuthLoginResponse(const std::string& error_code, const BrivoObjectPtr& data) {
    BindProvider::OnAuthLoginResponse(error_code, data);
    if (error_code != "ok") {
        InvokeAuthFailCallback(error_code);
        return;
    }
    SetBindDoneFlag(true, true);
    InvokeAuthSuccessCallback(data ? data->SafeGetValue<int>("id", 0) : 0);
}

void FacebookAuthProvider::OnBindDone() {
    // Once per provider, however often the flag is set again.
    auto& loggedOut = FacebookProvider::Instance()->LoggedOut;
    loggedOut.Remove(this, MethodId<&FacebookAuthProvider::OnLoggedOut>());
    loggedOut.Add(Event<>::Bind<&FacebookAuthProvider::OnLoggedOut>(Weak()));
}

void FacebookAuthProvider::OnLoggedOut() { SetBindDoneFlag(false, false); }
