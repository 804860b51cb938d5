#pragma once
// BindProvider: a login provider whose outside login (a social network's) can be bound to the
// device account.
//
// - AccountExists: whether the outside login has an account on the server; no value until an
//   answer to "auth.reset", "user.login", "auth.exists" or "auth.bind" tells.
// - The bind-done flag is an int in the preferences store under AUTH_BIND_DONE + ProviderId
//   (1 = bound); it survives restarts. Setting it (with invoke_callback) runs OnBindDone.
// - CheckAuthExists(user_id, callback) asks "auth.exists"; while logged in, an account that is not
//   the current one raises the auth communicator's AccountBindingCollision, and a missing one
//   starts a bind.
// - The base RequestBind answers at once: "ok" when bound, else "notInitialized".
// A concrete provider runs OnCreated after construction (AddAuthProvider does), which runs
// OnBindDone when the stored flag is set. Main thread only.

#include "backend/session/AuthProvider.h"

#include <optional>

namespace Corvel::Brivo {

class BindProvider : public AuthProvider {
public:
    using BindResultCallback = std::function<void(const std::shared_ptr<BindProvider>& provider, const std::string& error_code)>;
    using CheckAuthExistsCallback = std::function<void(const std::shared_ptr<BindProvider>& provider, bool exists,
                                                       bool is_me, const std::string& user_name)>;

    static constexpr const char* NO_SUCH_AUTH = "noSuchAuth";

    std::optional<bool> AccountExists;

    void DisposeCallbacks() override;
    void OnCreated() override;

    virtual void RequestBind(BindResultCallback bind_callback);
    // The outside user id; empty in the base.
    virtual std::string GetUserId() const { return {}; }
    // Asks whether the outside login has an account; false when there is nothing to ask with.
    virtual bool CheckAuthExists(CheckAuthExistsCallback callback);
    virtual void CheckAuthExists(const std::string& user_id, CheckAuthExistsCallback callback);

    std::string BindDonePrefsKey() const;
    bool IsBindDone() const;
    void SetIsBindDone(bool value) { SetBindDoneFlag(value, true); }
    void SetBindDoneFlag(bool value, bool invoke_callback);

protected:
    void OnAuthResetResponse(const std::string& error_code, const BrivoObjectPtr& response_data) override;
    void OnAuthLoginResponse(const std::string& error_code, const BrivoObjectPtr& data) override;
    virtual void OnBindResponse(const std::string& error_code, const BrivoObjectPtr& data);
    virtual void InvokeBindResultCallback(const std::string& error_code);
    virtual void OnBindDone() {}

    std::string Tag() const;  // "[BindProvider] (id)"
    std::shared_ptr<BindProvider> Self() { return std::static_pointer_cast<BindProvider>(shared_from_this()); }

    BindResultCallback mBindResultCallback;
    CheckAuthExistsCallback mCheckAuthExistsCallback;

private:
    void OnCheckAuthExistsResponse(const std::string& error_code, const BrivoObjectPtr& data);
};

}  // namespace Corvel::Brivo
