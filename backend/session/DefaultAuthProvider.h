#pragma once
// DefaultAuthProvider: logs in with the device credentials kept in the preferences store
// (AUTH_UID, AUTH_KEY). Either missing: "notInitialized" at once, nothing sent. An answer
// "noSuchUser" deletes both stored credentials before the failure is reported. Never listed with
// the other providers: the auth communicator makes one whenever it becomes current.

#include "backend/session/AuthProvider.h"

namespace Corvel::Brivo {

class DefaultAuthProvider : public AuthProvider {
public:
    static constexpr const char* NO_SUCH_USER = "noSuchUser";

    std::string ProviderId() const override { return DEFAULT_PROVIDER_ID; }
    void RequestAuth(AuthResultCallback callback, bool reset_auth) override;

protected:
    void OnAuthLoginResponse(const std::string& error_code, const BrivoObjectPtr& data) override;
};

}  // namespace Corvel::Brivo
