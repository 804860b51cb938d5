#pragma once
// EncryptedSharedPrefs: the backend's store wrapper that keeps the device account's credentials
// (AUTH_UID and AUTH_KEY) out of the clear, under their usual key names.
//
// - A protected value is stored as "enc1:" + Base64(nonce || AES-256-GCM ciphertext || tag),
//   sealed with the per-install key "brivo-prefs" of the SecretKeyStore and bound to its
//   preference key. Every other key passes through to the inner store unchanged.
// - A protected value in the clear (written by an older build) is read as it is and rewritten
//   sealed at once.
// - A sealed value that does not open (another install's key, a damaged file) is logged and read
//   as missing; it is left in the store until the next write replaces it.
// - Writes and deletes of protected keys are saved at once (the default saver calls
//   Preferences::Current()->Save()), so a crash right after "auth.register" keeps the account.
// - When no key can be kept (an unwritable data folder), a protected value is held for this run
//   only and nothing of it is stored: the login still works now, and no password reaches the
//   disk in the clear.
// Log lines name the key, never the value.
//
// Threads: safe from any thread, like the stores it wraps.

#include "backend/session/SharedPrefs.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

namespace Corvel {

class SecretKeyStore;

class EncryptedSharedPrefs : public ISharedPrefs {
public:
    static constexpr const char* SEALED_PREFIX = "enc1:";
    static constexpr const char* KEY_NAME = "brivo-prefs";

    using Saver = std::function<bool()>;

    // inner: the store underneath (a new EngineSharedPrefs when null); keys: the key store
    // (SecretKeyStore::Current() at each use when null); save: makes the store durable.
    explicit EncryptedSharedPrefs(std::shared_ptr<ISharedPrefs> inner = nullptr,
                                  std::shared_ptr<SecretKeyStore> keys = nullptr, Saver save = nullptr);

    // Wraps SharedPrefs' store, unless it already is one of these.
    static void Install();

    static std::set<std::string> ProtectedKeys();
    static bool IsProtected(const std::string& key);

    void DeleteKey(const std::string& key) override;
    int GetInt(const std::string& key, int defaultValue) override;
    void SetInt(const std::string& key, int value) override;
    std::string GetString(const std::string& key) override;
    std::string GetString(const std::string& key, const std::string& defaultValue) override;
    void SetString(const std::string& key, const std::string& value) override;

    const std::shared_ptr<ISharedPrefs>& Inner() const { return inner_; }

private:
    std::shared_ptr<SecretKeyStore> Keys() const;
    void Save(const std::string& key);

    std::shared_ptr<ISharedPrefs> inner_;
    std::shared_ptr<SecretKeyStore> keys_;
    Saver save_;
    std::mutex mutex_;
    std::map<std::string, std::string> sessionOnly_;
};

}  // namespace Corvel
