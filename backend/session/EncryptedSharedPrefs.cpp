#include "backend/session/EncryptedSharedPrefs.h"

#include "backend/transport/BrivoPrefs.h"
#include "platform/engine/Crypto.h"
#include "platform/runtime/EngineLog.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/SecretKeyStore.h"

#include <exception>

namespace Corvel {

namespace {
// Read default that no stored text can equal, so that a missing key is told apart from a value.
const std::string kMissing = std::string("\x1f\x1e<missing>\x1e\x1f");

void LogLine(LogLevel level, const std::string& text) { EngineLog::Write(level, "[EncryptedSharedPrefs] " + text); }
}  // namespace

EncryptedSharedPrefs::EncryptedSharedPrefs(std::shared_ptr<ISharedPrefs> inner, std::shared_ptr<SecretKeyStore> keys,
                                           Saver save)
    : inner_(inner ? std::move(inner) : std::make_shared<EngineSharedPrefs>()),
      keys_(std::move(keys)),
      save_(save ? std::move(save) : Saver([] {
          auto prefs = Preferences::Current();
          return prefs && prefs->Save();
      })) {}

void EncryptedSharedPrefs::Install() {
    auto current = SharedPrefs::Store();
    if (std::dynamic_pointer_cast<EncryptedSharedPrefs>(current)) return;
    SharedPrefs::SetStore(std::make_shared<EncryptedSharedPrefs>(std::move(current)));
}

std::set<std::string> EncryptedSharedPrefs::ProtectedKeys() { return {BrivoPrefs::AUTH_UID(), BrivoPrefs::AUTH_KEY()}; }

bool EncryptedSharedPrefs::IsProtected(const std::string& key) { return ProtectedKeys().count(key) > 0; }

std::shared_ptr<SecretKeyStore> EncryptedSharedPrefs::Keys() const { return keys_ ? keys_ : SecretKeyStore::Current(); }

void EncryptedSharedPrefs::Save(const std::string& key) {
    bool saved = false;
    try {
        saved = save_();
    } catch (const std::exception& e) {
        LogLine(LogLevel::Warning, "saving after a change of " + key + " threw: " + e.what());
        return;
    }
    if (!saved) LogLine(LogLevel::Warning, "saving after a change of " + key + " failed");
}

void EncryptedSharedPrefs::DeleteKey(const std::string& key) {
    inner_->DeleteKey(key);
    if (!IsProtected(key)) return;
    {
        std::lock_guard lock(mutex_);
        sessionOnly_.erase(key);
    }
    Save(key);
}

int EncryptedSharedPrefs::GetInt(const std::string& key, int defaultValue) { return inner_->GetInt(key, defaultValue); }

void EncryptedSharedPrefs::SetInt(const std::string& key, int value) { inner_->SetInt(key, value); }

std::string EncryptedSharedPrefs::GetString(const std::string& key) { return GetString(key, ""); }

std::string EncryptedSharedPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    if (!IsProtected(key)) return inner_->GetString(key, defaultValue);
    {
        std::lock_guard lock(mutex_);
        if (auto it = sessionOnly_.find(key); it != sessionOnly_.end()) return it->second;
    }
    const std::string stored = inner_->GetString(key, kMissing);
    if (stored == kMissing) return defaultValue;

    const std::string prefix = SEALED_PREFIX;
    if (stored.compare(0, prefix.size(), prefix) != 0) {
        // Kept in the clear by an older build: seal it now, under the same key.
        SetString(key, stored);
        LogLine(LogLevel::Log, "the value of " + key + " was stored in the clear; stored it encrypted");
        return stored;
    }
    const auto sealed = Base64Decode(std::string_view(stored).substr(prefix.size()));
    const auto secret = Keys()->GetOrCreateKey(KEY_NAME);
    if (!sealed || !secret) {
        LogLine(LogLevel::Error, "cannot read the encrypted value of " + key + "; read as missing");
        return defaultValue;
    }
    auto plain = SecretKeyStore::Open(*secret, *sealed, key);
    if (!plain) {
        LogLine(LogLevel::Error, "the encrypted value of " + key + " does not open with this install's key; "
                                 "read as missing");
        return defaultValue;
    }
    return *std::move(plain);
}

void EncryptedSharedPrefs::SetString(const std::string& key, const std::string& value) {
    if (!IsProtected(key)) {
        inner_->SetString(key, value);
        return;
    }
    std::optional<SecretKeyStore::Key> secret;
    try {
        secret = Keys()->GetOrCreateKey(KEY_NAME);
    } catch (const std::exception& e) {
        LogLine(LogLevel::Error, std::string("no key for the credentials: ") + e.what());
    }
    std::string sealedText;
    if (secret) {
        try {
            sealedText = SEALED_PREFIX + Base64Encode(SecretKeyStore::Seal(*secret, value, key));
        } catch (const std::exception& e) {
            LogLine(LogLevel::Error, "cannot encrypt the value of " + key + ": " + e.what());
            secret.reset();
        }
    }
    if (!secret) {
        {
            std::lock_guard lock(mutex_);
            sessionOnly_[key] = value;
        }
        // An older value must not come back in a later run in place of this one.
        inner_->DeleteKey(key);
        LogLine(LogLevel::Error, "the value of " + key + " is kept for this run only (no key to encrypt it)");
        Save(key);
        return;
    }
    {
        std::lock_guard lock(mutex_);
        sessionOnly_.erase(key);
    }
    inner_->SetString(key, sealedText);
    Save(key);
}

}  // namespace Corvel
