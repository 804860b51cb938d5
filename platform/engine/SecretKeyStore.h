#pragma once
// SecretKeyStore: the per-install keys with which values that must not sit in the clear (the
// device account's password in the preferences store) are sealed, and the sealing itself.
//
// - A key is 32 random bytes, made on first use under a name and kept by the platform:
//   FileSecretKeyStore keeps each key in an owner-only file of the data folder ("keys/<name>.key",
//   written atomically), MemorySecretKeyStore only for the life of the process (tests).
// - A key file that exists but cannot be read, or that holds anything but a key, is never
//   overwritten: the key counts as unavailable (nothing) and a log line says why, so a passing
//   I/O fault cannot replace a key that still unlocks stored values.
// - Seal/Open are AES-256-GCM with a fresh 12-byte nonce per value; `context` is bound to the
//   result as additional data (a value sealed under one preference key does not open under
//   another). Open gives nothing for a wrong key, a changed byte, a short input or another context.
//
// Threads: every member is safe from any thread.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel {

class DataFolder;

class SecretKeyStore {
public:
    static constexpr std::size_t KEY_BYTES = 32;
    static constexpr std::size_t NONCE_BYTES = 12;
    static constexpr std::size_t TAG_BYTES = 16;

    using Key = std::vector<std::uint8_t>;

    virtual ~SecretKeyStore() = default;

    // The key kept under `name`, made and kept on first use; nothing when it cannot be kept.
    virtual std::optional<Key> GetOrCreateKey(std::string_view name) = 0;

    // The store the program uses: a FileSecretKeyStore over DataFolder::Current() unless one was set.
    static std::shared_ptr<SecretKeyStore> Current();
    static void SetCurrent(std::shared_ptr<SecretKeyStore> store);

    // nonce || ciphertext || tag. Throws std::invalid_argument for a key of the wrong size and
    // std::runtime_error when the cipher fails.
    static std::vector<std::uint8_t> Seal(std::span<const std::uint8_t> key, std::string_view plaintext,
                                          std::string_view context);
    static std::optional<std::string> Open(std::span<const std::uint8_t> key, std::span<const std::uint8_t> sealed,
                                           std::string_view context);
};

class MemorySecretKeyStore final : public SecretKeyStore {
public:
    std::optional<Key> GetOrCreateKey(std::string_view name) override;

private:
    std::mutex mutex_;
    std::map<std::string, Key, std::less<>> keys_;
};

class FileSecretKeyStore final : public SecretKeyStore {
public:
    static constexpr const char* KEY_FOLDER = "keys";

    // Null: DataFolder::Current() at each first use of a name.
    explicit FileSecretKeyStore(std::shared_ptr<DataFolder> folder = nullptr);

    std::optional<Key> GetOrCreateKey(std::string_view name) override;

    // The file name of a key inside the data folder; nothing for a name that is not a plain word
    // of letters, digits, '-', '_' and '.' (no path can be formed from outside input).
    static std::optional<std::string> FileNameOf(std::string_view name);

private:
    std::shared_ptr<DataFolder> folder_;
    std::mutex mutex_;
    std::map<std::string, Key, std::less<>> cache_;
};

}  // namespace Corvel
