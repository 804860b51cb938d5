#include "backend/session/DefaultAuthProvider.h"

#include "backend/transport/BrivoPrefs.h"
#include "backend/session/SharedPrefs.h"

namespace Corvel::Brivo {

void DefaultAuthProvider::RequestAuth(AuthResultCallback callback, bool /*reset_auth*/) {
    mAuthResultCallback = std::move(callback);
    const std::string login = SharedPrefs::GetString(BrivoPrefs::AUTH_UID());
    const std::string key = SharedPrefs::GetString(BrivoPrefs::AUTH_KEY());
    if (login.empty() || key.empty()) {
        InvokeAuthFailCallback(NOT_INITIALIZED);
        return;
    }
    DoRequestLogin(login, key);
}

void DefaultAuthProvider::OnAuthLoginResponse(const std::string& error_code, const BrivoObjectPtr& data) {
    AuthProvider::OnAuthLoginResponse(error_code, data);
    if (!mAuthResultCallback) return;
    if (IsLoginSuccess(error_code)) {
        InvokeAuthSuccessCallback(data ? data->SafeGetValue<int>("id", 0) : 0);
        return;
    }
    if (error_code == NO_SUCH_USER) {
        SharedPrefs::DeleteKey(BrivoPrefs::AUTH_UID());
        SharedPrefs::DeleteKey(BrivoPrefs::AUTH_KEY());
    }
    InvokeAuthFailCallback(error_code);
}

}  // namespace Corvel::Brivo
