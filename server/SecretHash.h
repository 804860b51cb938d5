#pragma once
// A secret kept only as a salted hash: SHA-256 over a random 16-byte salt and the secret. The
// secrets this server hashes (device passwords, social tokens) are random tokens of 128 bits or
// come from the social network, not words a person chose, so one round of a strong hash with a
// salt is the standard form; a slow password hash would add nothing but login time.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel::Server {

struct SecretHash {
    static constexpr std::size_t SALT_BYTES = 16;

    std::vector<std::uint8_t> salt;
    std::vector<std::uint8_t> digest;

    // A fresh salt and the hash of `secret` under it.
    static SecretHash Of(std::string_view secret);
    // Compares in constant time; an empty hash matches nothing.
    bool Matches(std::string_view secret) const;
    bool Empty() const { return digest.empty(); }

    // `bytes` random bytes from the system's secure generator, as lower-case hex.
    static std::string RandomHex(std::size_t bytes);
};

}  // namespace Corvel::Server
