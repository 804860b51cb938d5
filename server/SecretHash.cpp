/*
 * Turns a secret into a salt and a SHA-256 digest, and checks a later secret by hashing it with
 * the same salt. Of and RandomHex share one source of random bytes, and a failure in OpenSSL is
 * thrown, so no half-made hash is returned.
 */
#include "server/SecretHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace Corvel::Server {

namespace {

std::vector<std::uint8_t> Digest(const std::vector<std::uint8_t>& salt, std::string_view secret) {
    std::vector<std::uint8_t> out(EVP_MAX_MD_SIZE);
    unsigned length = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    // The salt goes in before the secret; swapping them would make existing hashes stop matching.
    const bool ok = context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) == 1 &&
                    EVP_DigestUpdate(context, salt.data(), salt.size()) == 1 &&
                    EVP_DigestUpdate(context, secret.data(), secret.size()) == 1 &&
                    EVP_DigestFinal_ex(context, out.data(), &length) == 1;
    // Freed before the throw so that a failure does not leak it; a null context is allowed here.
    EVP_MD_CTX_free(context);
    if (!ok) throw std::runtime_error("SHA-256 failed");
    out.resize(length);
    return out;
}

std::vector<std::uint8_t> RandomBytes(std::size_t count) {
    std::vector<std::uint8_t> out(count);
    if (count > 0 && RAND_bytes(out.data(), static_cast<int>(count)) != 1) {
        throw std::runtime_error("no random bytes from the system");
    }
    return out;
}

}  // namespace

SecretHash SecretHash::Of(std::string_view secret) {
    SecretHash hash;
    hash.salt = RandomBytes(SALT_BYTES);
    hash.digest = Digest(hash.salt, secret);
    return hash;
}

bool SecretHash::Matches(std::string_view secret) const {
    if (digest.empty()) return false;
    const auto candidate = Digest(salt, secret);
    // The sizes are compared first because CRYPTO_memcmp reads the same length from both buffers.
    return candidate.size() == digest.size() && CRYPTO_memcmp(candidate.data(), digest.data(), digest.size()) == 0;
}

std::string SecretHash::RandomHex(std::size_t bytes) {
    static const char* const DIGITS = "0123456789abcdef";
    std::string out;
    for (std::uint8_t b : RandomBytes(bytes)) {
        // High half first, two digits a byte: 0xAF becomes "af".
        out += DIGITS[b >> 4];
        out += DIGITS[b & 0xF];
    }
    return out;
}

}  // namespace Corvel::Server
