/*
 * Seals and opens short values with AES-256-GCM through OpenSSL and supplies the named keys for
 * it, from memory or from files. A caller gets a key by name from a store and passes it to the
 * static Seal or Open, which touch no store state. The file store looks in its cache, then in the
 * data folder, and makes a key only when no file exists; its mutex covers that whole path.
 */
#include "platform/engine/SecretKeyStore.h"

#include "platform/engine/Crypto.h"
#include "platform/engine/DataFolder.h"
#include "platform/runtime/EngineLog.h"
#include "platform/runtime/SharedInstance.h"

#include <openssl/evp.h>

#include <climits>
#include <stdexcept>

namespace Corvel {

namespace {

SharedInstance<SecretKeyStore>& CurrentSlot() {
    static SharedInstance<SecretKeyStore> slot(
        []() -> std::shared_ptr<SecretKeyStore> { return std::make_shared<FileSecretKeyStore>(); });
    return slot;
}

// Frees the context on each way out, the throw in Seal included. Allocation may give null, so the
// callers test ctx before using it.
struct CipherContext {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
};

const unsigned char* Uchars(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }

// The EVP calls take lengths as int, so a larger size must be refused before the cast.
bool FitsInt(std::size_t n) { return n <= static_cast<std::size_t>(INT_MAX); }

}  // namespace

std::shared_ptr<SecretKeyStore> SecretKeyStore::Current() { return CurrentSlot().Get(); }

void SecretKeyStore::SetCurrent(std::shared_ptr<SecretKeyStore> store) { CurrentSlot().Set(std::move(store)); }

std::vector<std::uint8_t> SecretKeyStore::Seal(std::span<const std::uint8_t> key, std::string_view plaintext,
                                               std::string_view context) {
    if (key.size() != KEY_BYTES) throw std::invalid_argument("secret key must be 32 bytes");
    if (!FitsInt(plaintext.size()) || !FitsInt(context.size())) throw std::invalid_argument("value too long");
    std::vector<std::uint8_t> out = RandomBytes(NONCE_BYTES);
    // Growing the buffer keeps the nonce at its head. A text of 5 bytes gives 12 + 5 + 16 = 33
    // bytes.
    out.resize(NONCE_BYTES + plaintext.size() + TAG_BYTES);

    CipherContext c;
    int n = 0;
    // The cipher is chosen first without key or nonce, because the nonce length has to be set
    // before the nonce is handed over. The context goes in with a null output, which makes it
    // authenticated but not encrypted, and it must precede the text. The chain stops at the first
    // failing call.
    bool ok = c.ctx && EVP_EncryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, NONCE_BYTES, nullptr) == 1 &&
              EVP_EncryptInit_ex(c.ctx, nullptr, nullptr, key.data(), out.data()) == 1 &&
              EVP_EncryptUpdate(c.ctx, nullptr, &n, Uchars(context), static_cast<int>(context.size())) == 1 &&
              EVP_EncryptUpdate(c.ctx, out.data() + NONCE_BYTES, &n, Uchars(plaintext),
                                static_cast<int>(plaintext.size())) == 1;
    int tail = 0;
    // The tag exists only after the final step, so it is fetched last and stored behind the
    // ciphertext.
    ok = ok && EVP_EncryptFinal_ex(c.ctx, out.data() + NONCE_BYTES + n, &tail) == 1 &&
         EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, TAG_BYTES, out.data() + NONCE_BYTES + plaintext.size()) == 1;
    if (!ok) throw std::runtime_error("AES-256-GCM encryption failed");
    return out;
}

std::optional<std::string> SecretKeyStore::Open(std::span<const std::uint8_t> key, std::span<const std::uint8_t> sealed,
                                                std::string_view context) {
    // The length test also keeps the subtraction below from wrapping around. Exactly 28 bytes are
    // accepted and stand for an empty text.
    if (key.size() != KEY_BYTES || sealed.size() < NONCE_BYTES + TAG_BYTES) return std::nullopt;
    const std::size_t length = sealed.size() - NONCE_BYTES - TAG_BYTES;
    if (!FitsInt(length) || !FitsInt(context.size())) return std::nullopt;
    std::string plain(length, '\0');
    // The tag is handed over through a copy: the call takes a non-const buffer.
    std::vector<std::uint8_t> tag(sealed.end() - TAG_BYTES, sealed.end());

    CipherContext c;
    int n = 0;
    bool ok = c.ctx && EVP_DecryptInit_ex(c.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_IVLEN, NONCE_BYTES, nullptr) == 1 &&
              EVP_DecryptInit_ex(c.ctx, nullptr, nullptr, key.data(), sealed.data()) == 1 &&
              EVP_DecryptUpdate(c.ctx, nullptr, &n, Uchars(context), static_cast<int>(context.size())) == 1 &&
              EVP_DecryptUpdate(c.ctx, reinterpret_cast<unsigned char*>(plain.data()), &n,
                                sealed.data() + NONCE_BYTES, static_cast<int>(length)) == 1 &&
              EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, TAG_BYTES, tag.data()) == 1;
    int tail = 0;
    // The tag is checked here. The buffer already holds decrypted bytes by now, but they are
    // returned only if this step succeeds.
    ok = ok && EVP_DecryptFinal_ex(c.ctx, reinterpret_cast<unsigned char*>(plain.data()) + n, &tail) == 1;
    if (!ok) return std::nullopt;
    return plain;
}

std::optional<SecretKeyStore::Key> MemorySecretKeyStore::GetOrCreateKey(std::string_view name) {
    // Held over both lookup and insertion, so two threads asking for the same new name get the
    // same key.
    std::lock_guard lock(mutex_);
    auto it = keys_.find(name);
    if (it == keys_.end()) it = keys_.emplace(std::string(name), RandomBytes(KEY_BYTES)).first;
    return it->second;
}

FileSecretKeyStore::FileSecretKeyStore(std::shared_ptr<DataFolder> folder) : folder_(std::move(folder)) {}

std::optional<std::string> FileSecretKeyStore::FileNameOf(std::string_view name) {
    // The two dot names consist of permitted characters, so the loop below would let them through.
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    for (char ch : name) {
        const bool plain = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                           ch == '-' || ch == '_' || ch == '.';
        if (!plain) return std::nullopt;
    }
    return std::string(KEY_FOLDER) + "/" + std::string(name) + ".key";
}

std::optional<SecretKeyStore::Key> FileSecretKeyStore::GetOrCreateKey(std::string_view name) {
    std::lock_guard lock(mutex_);
    // Only keys that were read or written successfully get in here, so a failure is tried again at
    // the next call.
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;

    const auto file = FileNameOf(name);
    if (!file) {
        EngineLog::Error("[SecretKeyStore] refused key name '" + std::string(name) + "'");
        return std::nullopt;
    }
    const auto folder = folder_ ? folder_ : DataFolder::Current();
    FileResult read = folder->Read(*file);
    if (read.Ok()) {
        if (read.bytes.size() != KEY_BYTES) {
            EngineLog::Error("[SecretKeyStore] key file " + *file + " holds " + std::to_string(read.bytes.size()) +
                             " bytes instead of a key; left as it is");
            return std::nullopt;
        }
        cache_.emplace(std::string(name), read.bytes);
        return read.bytes;
    }
    // Only a missing file may lead to a new key; any other failure could hide an existing one.
    if (read.status != FileStatus::NotFound) {
        EngineLog::Error("[SecretKeyStore] cannot read key file " + *file + ": " + read.error);
        return std::nullopt;
    }
    // Written before it is cached or returned, so no caller can seal a value with a key that the
    // next start would not find.
    Key key = RandomBytes(KEY_BYTES);
    const FileStatus written = folder->Write(*file, key, DataFolder::Access::OwnerOnly);
    if (written != FileStatus::Ok) {
        EngineLog::Error("[SecretKeyStore] cannot write key file " + *file + ": " +
                         std::string(FileStatusName(written)));
        return std::nullopt;
    }
    cache_.emplace(std::string(name), key);
    return key;
}

}  // namespace Corvel
