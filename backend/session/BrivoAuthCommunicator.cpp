/*
 * Runs authorization as a chain in which one provider at a time is current. Each attempt reports
 * through ResultCallback to OnCurrentProviderAuthResult, which keeps the user id, tries the next
 * provider, registers the device or ends with a failure. A registration leads back into the same
 * path through a login with the default provider. The provider list, the current provider and the
 * rebind flag are shared by all instances, while the pending result callback and the cached user
 * id belong to one.
 */
#include "backend/session/BrivoAuthCommunicator.h"

#include "backend/record/DebugLogger.h"
#include "backend/record/ExceptionText.h"
#include "backend/transport/Analytics.h"
#include "backend/session/BrivoCommunicator.h"
#include "backend/session/BrivoCommunicatorRequest.h"
#include "backend/transport/BrivoPrefs.h"
#include "backend/session/DefaultAuthProvider.h"
#include "backend/session/SharedPrefs.h"

#include <algorithm>
#include <charconv>
#include <exception>

namespace Corvel::Brivo {

namespace {

constexpr const char* kTag = "[BrivoAuthCommunicator] ";

// Empty between authorizations unless one is chosen ahead. The default provider is not in the
// list, so this pointer is what keeps it alive here.
std::shared_ptr<AuthProvider> g_currentProvider;
// One-shot: the next successful login uses it up, and a failed attempt clears it too.
bool g_rebindAllProviders = false;

bool IsDefaultProvider(const std::shared_ptr<AuthProvider>& provider) {
    return static_cast<bool>(std::dynamic_pointer_cast<DefaultAuthProvider>(provider));
}

// The list position of a provider; -1 when it is not listed (the default provider).
int PositionOf(const BrivoAuthCommunicator::ProviderList& list, const std::shared_ptr<AuthProvider>& provider) {
    if (!provider) return -1;
    auto it = std::find(list.begin(), list.end(), provider);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

std::string ExceptionText(const std::exception_ptr& error) { return Corvel::ExceptionText(error, "unknown exception"); }

}  // namespace

BrivoAuthCommunicator::BrivoAuthCommunicator(std::weak_ptr<BrivoCommunicator> communicator)
    : _communicator(std::move(communicator)) {}

// The function-local static is built on first use, so providers can be added even during static
// initialization.
BrivoAuthCommunicator::ProviderList& BrivoAuthCommunicator::Providers() {
    static ProviderList providers;
    return providers;
}

std::shared_ptr<AuthProvider> BrivoAuthCommunicator::GetAuthProvider(const std::string& provider_id) {
    for (auto& p : Providers())
        if (p->ProviderId() == provider_id) return p;
    return nullptr;
}

std::shared_ptr<AuthProvider> BrivoAuthCommunicator::CurrentProvider() { return g_currentProvider; }

// Callers name Args explicitly: deduced from the values, a string would come out as a plain type
// and clash with the reference type in the event's signature.
template <class... Args>
void BrivoAuthCommunicator::RaiseEach(const char* name, const Event<Args...>& event, Args... args) {
    event.RaiseEach(
        [name](std::exception_ptr error) {
            DebugLogger::LogError(std::string(kTag) + name + " handler error: " + ExceptionText(error));
        },
        args...);
}

// Holds the communicator weakly, so a provider that keeps this callback does not keep the
// communicator alive.
AuthProvider::AuthResultCallback BrivoAuthCommunicator::ResultCallback() {
    std::weak_ptr<BrivoAuthCommunicator> weak = weak_from_this();
    return [weak](const std::string& error_code, int user_id) {
        if (auto self = weak.lock()) self->OnCurrentProviderAuthResult(error_code, user_id);
    };
}

// ---------------------------------------------------------------- authorization

void BrivoAuthCommunicator::Authorize(AuthResultCallback callback) {
    // A provider already chosen through SetCurrentProvider is kept; the choice below is made only
    // when there is none.
    if (!g_currentProvider) {
        if (!SharedPrefs::GetString(BrivoPrefs::AUTH_KEY()).empty())
            SwitchToDefaultAuthProvider();
        else
            SwitchToNextAuthProvider(true);
    }
    AuthorizeWithCurrentProvider(std::move(callback));
}

// JustRegistered is cleared so that it speaks only of this authorization. The callback must be
// stored before the request, because with no current provider the failure is reported before the
// call returns.
void BrivoAuthCommunicator::AuthorizeWithCurrentProvider(AuthResultCallback callback) {
    JustRegistered = false;
    _authResultCallback = std::move(callback);
    CurrentProviderRequestAuth();
}

void BrivoAuthCommunicator::CurrentProviderRequestAuth() {
    // The local copy keeps the provider alive through RequestAuth even if its result replaces the
    // current one.
    auto provider = g_currentProvider;
    if (!provider) {
        InvokeAuthFailCallback(AuthProvider::NOT_INITIALIZED);
        return;
    }
    // Only the default provider with a stored key can log in directly; a listed provider, or an
    // empty key, needs the credential exchange first.
    const bool reset = !IsDefaultProvider(provider) || SharedPrefs::GetString(BrivoPrefs::AUTH_KEY()).empty();
    provider->RequestAuth(ResultCallback(), reset);
}

void BrivoAuthCommunicator::OnCurrentProviderAuthResult(const std::string& error_code, int user_id) {
    if (user_id != 0) {
        SetUserID(user_id);
        if (auto callback = std::move(_authResultCallback)) {
            _authResultCallback = nullptr;
            callback("ok", user_id);
        }
        // Dropping the provider makes the next Authorize choose afresh from the stored key.
        if (auto provider = std::move(g_currentProvider)) provider->DisposeCallbacks();
        g_currentProvider.reset();
        BindAllProviders(g_rebindAllProviders, nullptr);
        g_rebindAllProviders = false;
        return;
    }
    DebugLogger::Log(std::string(kTag) + "OnCurrentProviderAuthFail (" +
                     (g_currentProvider ? g_currentProvider->ProviderId() : std::string("null")) +
                     ") error_code: " + error_code);
    g_rebindAllProviders = false;
    // These three codes mean that this provider has no usable account, so the chain goes on. Any
    // other code stops it here, without trying further providers or registering.
    if (error_code != "noSuchUser" && error_code != BindProvider::NO_SUCH_AUTH &&
        error_code != AuthProvider::NOT_INITIALIZED) {
        InvokeAuthFailCallback(error_code);
        return;
    }
    const auto& list = Providers();
    // With two listed providers, position 0 gives 1 < 2 and moves on, while position 1 gives 2 < 2
    // and falls through to registration. The unlisted default provider counts as -1, so its
    // failure leads to the first listed one. With an empty list, 0 < 0 goes straight to
    // registration.
    if (PositionOf(list, g_currentProvider) + 1 < static_cast<int>(list.size())) {
        if (g_currentProvider) g_currentProvider->DisposeCallbacks();
        SwitchToNextAuthProvider(true);
        CurrentProviderRequestAuth();
        return;
    }
    RequestRegister();
}

void BrivoAuthCommunicator::SwitchToNextAuthProvider(bool create_default) {
    // The old provider is held here because its list position decides the next one.
    auto old = std::move(g_currentProvider);
    g_currentProvider.reset();
    const auto& list = Providers();
    // An unlisted or null provider has position -1, so the search starts at 0. Past the end
    // nothing is chosen, and the default provider is made if asked for.
    const int next = PositionOf(list, old) + 1;
    if (next < static_cast<int>(list.size())) g_currentProvider = list[static_cast<std::size_t>(next)];
    if (!g_currentProvider && create_default) g_currentProvider = std::make_shared<DefaultAuthProvider>();
}

void BrivoAuthCommunicator::SwitchToDefaultAuthProvider() {
    // An existing default provider is kept along with its callbacks, not replaced by a new one.
    if (IsDefaultProvider(g_currentProvider)) return;
    if (g_currentProvider) g_currentProvider->DisposeCallbacks();
    g_currentProvider = std::make_shared<DefaultAuthProvider>();
}

// Returns true when the given provider, or one with the same id, is current afterwards. Null
// clears the current provider and returns false; the other false results leave it unchanged.
bool BrivoAuthCommunicator::SetCurrentProvider(const std::shared_ptr<AuthProvider>& provider) {
    DebugLogger::Log(std::string(kTag) + "SetCurrentProvider - " + (provider ? provider->ProviderId() : std::string()));
    if (!provider) {
        if (g_currentProvider) g_currentProvider->DisposeCallbacks();
        g_currentProvider.reset();
        return false;
    }
    if (g_currentProvider && (g_currentProvider == provider || g_currentProvider->ProviderId() == provider->ProviderId()))
        return true;
    const auto& list = Providers();
    if (list.empty()) return false;
    std::shared_ptr<AuthProvider> chosen = provider;
    // An unlisted object only serves to name an id: the listed provider with that id becomes
    // current in its place.
    if (PositionOf(list, provider) < 0) {
        chosen = GetAuthProvider(provider->ProviderId());
        if (!chosen) return false;
    }
    // The old provider's callbacks go first, so a late answer from it cannot be taken for a result
    // of the new one.
    if (g_currentProvider) g_currentProvider->DisposeCallbacks();
    g_currentProvider = std::move(chosen);
    return true;
}

void BrivoAuthCommunicator::InvokeAuthSuccessCallback(int user_id) {
    if (auto callback = std::move(_authResultCallback)) {
        _authResultCallback = nullptr;
        callback("ok", user_id);
    }
}

// The callback and the provider are both cleared before the callback runs, so it can start a new
// authorization without that one's state being wiped afterwards.
void BrivoAuthCommunicator::InvokeAuthFailCallback(const std::string& error_code) {
    auto callback = std::move(_authResultCallback);
    _authResultCallback = nullptr;
    if (auto provider = std::move(g_currentProvider)) provider->DisposeCallbacks();
    g_currentProvider.reset();
    if (callback) callback(error_code, 0);
}

void BrivoAuthCommunicator::RequestRegister() {
    auto communicator = _communicator.lock();
    if (!communicator) return;
    const Clock::TimePoint started = communicator->MainThread().GetClock()->Now();
    auto request = communicator->CreateRequest(AUTH_REGISTER, nullptr);
    std::weak_ptr<BrivoAuthCommunicator> weak = weak_from_this();
    // The start time travels with the callback, so the reported request time covers the whole wait
    // for the answer.
    request->RequestAuth(nullptr, [weak, started](const std::string& error_code, const BrivoObjectPtr& data) {
        if (auto self = weak.lock()) self->OnRegisterResponse(error_code, data, started);
    });
}

void BrivoAuthCommunicator::OnRegisterResponse(const std::string& error_code, const BrivoObjectPtr& data,
                                               Clock::TimePoint started) {
    auto communicator = _communicator.lock();
    const auto clock = communicator ? communicator->MainThread().GetClock() : Clock::Default();
    const std::int64_t elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock->Now() - started).count();
    int id = 0;
    if (error_code == "ok") {
        const std::string uid = data ? data->SafeGetString("uid", "") : std::string();
        const std::string password = data ? data->SafeGetString("password", "") : std::string();
        id = data ? data->SafeGetValue<int>("id", 0) : 0;
        JustRegistered = true;
        // The issued credentials are stored before the switch, since the default provider logs in
        // with the stored ones.
        SharedPrefs::SetString(BrivoPrefs::AUTH_UID(), uid);
        SharedPrefs::SetString(BrivoPrefs::AUTH_KEY(), password);
        Analytics::SetUserId(std::to_string(id));
        Analytics::TrackEvent("Account registered",
                              BrivoObject::Create({{"user_id", id}, {"request_time", elapsed}}));
        SwitchToDefaultAuthProvider();
        // No exchange is asked for, as the credentials are fresh. The caller's callback stays
        // pending: the authorization ends with this login's answer, not with the registration.
        g_currentProvider->RequestAuth(ResultCallback(), false);
        BindAllProviders(false, nullptr);
    } else {
        Analytics::TrackEvent("Account registeration failed",
                              BrivoObject::Create({{"error_code", error_code}, {"request_time", elapsed}}));
        InvokeAuthFailCallback(error_code);
    }
    // Raised for success and failure alike; on failure the id is 0.
    RaiseEach<const std::string&, int>("AccountRegisterResponse", AccountRegisterResponse, error_code, id);
}

void BrivoAuthCommunicator::BindAllProviders(bool force_all, BindProvider::BindResultCallback single_bind_callback) {
    // Iterates over a copy, since a bind callback may run at once and add a provider, which would
    // invalidate iterators into the shared list.
    const ProviderList list = Providers();
    for (const auto& p : list) {
        auto bind = std::dynamic_pointer_cast<BindProvider>(p);
        if (!bind) continue;
        // The comparison holds only when the optional contains false; a provider whose account
        // state is unknown is skipped unless force_all is set. The same callback goes to each
        // provider asked, so it can run several times.
        if (force_all || bind->AccountExists == false) bind->RequestBind(single_bind_callback);
    }
}

void BrivoAuthCommunicator::ClearAuthDataAndSetCurrentProvider(const std::shared_ptr<AuthProvider>& provider) {
    SharedPrefs::DeleteKey(BrivoPrefs::LOGIN_USER_ID());
    SharedPrefs::DeleteKey(BrivoPrefs::AUTH_UID());
    // With the key gone, the next login request asks for the credential exchange even from the
    // default provider.
    SharedPrefs::DeleteKey(BrivoPrefs::AUTH_KEY());
    for (const auto& p : Providers())
        if (auto bind = std::dynamic_pointer_cast<BindProvider>(p)) bind->SetBindDoneFlag(false, true);
    SetCurrentProvider(provider);
}

void BrivoAuthCommunicator::RebindAllProvidersAfterAuthorization() { g_rebindAllProviders = true; }

bool BrivoAuthCommunicator::RebindAllProvidersPending() { return g_rebindAllProviders; }

void BrivoAuthCommunicator::InvokeAccountBindingCollisionEvent(const std::shared_ptr<BindProvider>& provider,
                                                               const std::string& user_name) {
    if (AccountBindingCollision.Empty()) return;
    RaiseEach<const std::shared_ptr<BindProvider>&, const std::string&>("AccountBindingCollision",
                                                                         AccountBindingCollision, provider, user_name);
}

// ---------------------------------------------------------------- user id

int BrivoAuthCommunicator::UserID() {
    // Only a positive id is served from the cache; while it is 0, each call reads the preferences
    // again.
    if (_userID > 0) return _userID;
    const std::string text = SharedPrefs::GetString(BrivoPrefs::LOGIN_USER_ID(), "0");
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number: "12a" parses as 12 but stops before the "a", so it is read
    // as 0. Empty or overflowing text also ends up as 0.
    if (error != std::errc() || end != text.data() + text.size()) {
        DebugLogger::LogError(std::string(kTag) + "stored user id '" + text + "' is not a decimal number; read as 0");
        value = 0;
    }
    _userID = value;
    if (value != 0) Analytics::SetUserId(std::to_string(value));
    return value;
}

// Cache and preferences are updated together, so UserID gives the same id after a restart.
void BrivoAuthCommunicator::SetUserID(int user_id) {
    _userID = user_id;
    const std::string text = std::to_string(user_id);
    SharedPrefs::SetString(BrivoPrefs::LOGIN_USER_ID(), text);
    Analytics::SetUserId(text);
}

}  // namespace Corvel::Brivo
