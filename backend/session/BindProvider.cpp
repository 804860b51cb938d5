/*
 * Keeps two facts about an outside login: whether it has an account on the server, and whether it
 * is bound to the device account. Answers to the existence check, the reset, the login and the
 * bind feed AccountExists, while the bound state goes through SetBindDoneFlag into the
 * preferences. The base class carries out the login itself; the overrides here record what an
 * answer says before handing it on. Result callbacks are emptied from their member before they
 * run.
 */
#include "backend/session/BindProvider.h"

#include "backend/record/DebugLogger.h"
#include "backend/session/BrivoAuthCommunicator.h"
#include "backend/session/BrivoCommunicator.h"
#include "backend/session/BrivoCommunicatorRequest.h"
#include "backend/transport/BrivoPrefs.h"
#include "backend/session/SharedPrefs.h"
#include "backend/transport/BrivoConfig.h"

namespace Corvel::Brivo {

namespace {
constexpr const char* kAuthExists = "auth.exists";
}

std::string BindProvider::Tag() const { return "[BindProvider] (" + ProviderId() + ")"; }

std::string BindProvider::BindDonePrefsKey() const { return BrivoPrefs::AUTH_BIND_DONE(ProviderId()); }

bool BindProvider::IsBindDone() const { return SharedPrefs::GetInt(BindDonePrefsKey(), 0) == 1; }

void BindProvider::OnCreated() {
    if (IsBindDone()) OnBindDone();
}

void BindProvider::SetBindDoneFlag(bool value, bool invoke_callback) {
    // OnBindDone runs only on a change from unset to set: setting true twice stores and calls
    // once.
    if (IsBindDone() == value) return;
    DebugLogger::Log(Tag() + " Set bind done flag to " + (value ? "True" : "False"));
    SharedPrefs::SetInt(BindDonePrefsKey(), value ? 1 : 0);
    if (value && invoke_callback) OnBindDone();
}

void BindProvider::DisposeCallbacks() {
    mBindResultCallback = nullptr;
    AuthProvider::DisposeCallbacks();
}

void BindProvider::RequestBind(BindResultCallback bind_callback) {
    mBindResultCallback = std::move(bind_callback);
    InvokeBindResultCallback(IsBindDone() ? "ok" : NOT_INITIALIZED);
}

bool BindProvider::CheckAuthExists(CheckAuthExistsCallback /*callback*/) { return false; }

void BindProvider::CheckAuthExists(const std::string& user_id, CheckAuthExistsCallback callback) {
    mCheckAuthExistsCallback = std::move(callback);
    DebugLogger::Log(Tag() + " CheckAuthExists " + user_id);
    auto communicator = Communicator();
    if (!communicator) return;
    auto data = BrivoObject::Create({{"ckey", BrivoConfig::ClientKey()}, {"provider", ProviderId()}, {"login", user_id}});
    // User id 0 means that none is known, so the field is left out of the request.
    if (communicator->Auth()) {
        if (const int current = communicator->Auth()->UserID(); current != 0) data->Set("userID", current);
    }
    // The weak pointer lets an answer that arrives after the provider is gone be dropped. It has
    // the base type because the base class supplies weak_from_this; the cast down is valid since a
    // BindProvider makes this lambda.
    std::weak_ptr<AuthProvider> weak = weak_from_this();
    communicator->CreateRequest(kAuthExists, nullptr)
        ->RequestAuth(data, [weak](const std::string& error_code, const BrivoObjectPtr& answer) {
            if (auto self = std::static_pointer_cast<BindProvider>(weak.lock()))
                self->OnCheckAuthExistsResponse(error_code, answer);
        });
}

void BindProvider::OnCheckAuthExistsResponse(const std::string& error_code, const BrivoObjectPtr& data) {
    // An empty code tells nothing, so the earlier value stays.
    if (!error_code.empty()) AccountExists = error_code == "ok";
    const bool is_me = data ? data->SafeGetValue<bool>("isSame", false) : false;
    const std::string name = data ? data->SafeGetString("name", "") : std::string();
    auto communicator = Communicator();
    const bool loggedIn = communicator && communicator->LoggedIn();
    // The flag follows the login state: for the player's own account it is set while logged in and
    // cleared while logged out. Comparing the optional with true is false when it has no value.
    if (is_me && AccountExists == true) SetBindDoneFlag(loggedIn, true);
    // The member is emptied before the call, so the callback can start another check without its
    // new callback being wiped on return.
    if (auto callback = std::move(mCheckAuthExistsCallback)) {
        mCheckAuthExistsCallback = nullptr;
        callback(Self(), AccountExists == true, is_me, name);
    }
    // This tests whether the optional holds a value, not whether that value is true. Past this
    // line an existing foreign account raises the collision, a missing account starts a bind, and
    // the player's own account needs nothing more.
    if (!AccountExists || !loggedIn) return;
    if (*AccountExists && !is_me) {
        DebugLogger::Log(Tag() + " OnCheckAuthExistsResponse - another account found - InvokeAccountBindingCollisionEvent");
        if (communicator->Auth()) communicator->Auth()->InvokeAccountBindingCollisionEvent(Self(), name);
    } else if (!*AccountExists) {
        RequestBind(nullptr);
    }
}

void BindProvider::OnAuthResetResponse(const std::string& error_code, const BrivoObjectPtr& response_data) {
    // Only this code settles the question; other reset failures leave AccountExists as it was.
    // BindAllProviders later picks out the providers holding exactly false.
    if (error_code == NO_SUCH_AUTH) AccountExists = false;
    AuthProvider::OnAuthResetResponse(error_code, response_data);
}

void BindProvider::OnAuthLoginResponse(const std::string& error_code, const BrivoObjectPtr& data) {
    if (!error_code.empty()) {
        AccountExists = IsLoginSuccess(error_code);
        // Clearing the flag makes a later successful bind count as a change, so OnBindDone runs
        // again.
        if (!*AccountExists) SetBindDoneFlag(false, false);
    }
    AuthProvider::OnAuthLoginResponse(error_code, data);
}

void BindProvider::OnBindResponse(const std::string& error_code, const BrivoObjectPtr& /*data*/) {
    DebugLogger::Log(Tag() + " OnBindResponse - " + error_code);
    // The flag is stored before the result callback runs, so the callback already sees IsBindDone
    // as true.
    if (error_code == "ok") {
        AccountExists = true;
        SetBindDoneFlag(true, true);
    }
    InvokeBindResultCallback(error_code);
}

void BindProvider::InvokeBindResultCallback(const std::string& error_code) {
    DebugLogger::Log(Tag() + " InvokeBindResultCallback - " + error_code);
    if (auto callback = std::move(mBindResultCallback)) {
        mBindResultCallback = nullptr;
        callback(Self(), error_code);
    }
}

}  // namespace Corvel::Brivo
