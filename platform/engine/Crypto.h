#pragma once
// Small cryptographic helpers over OpenSSL libcrypto: MD5 digests, standard Base64 (with padding)
// and random bytes from the system's secure generator. Safe from any thread.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel {

using Md5Digest = std::array<std::uint8_t, 16>;

Md5Digest Md5(std::span<const std::uint8_t> data);
Md5Digest Md5(std::string_view text);
// The digest as 32 lower-case hexadecimal digits.
std::string Md5Hex(std::span<const std::uint8_t> data);
std::string Md5Hex(std::string_view text);

// Standard alphabet (A-Z a-z 0-9 + /) with "=" padding.
std::string Base64Encode(std::span<const std::uint8_t> data);
std::string Base64Encode(std::string_view text);
// Strict: the text must be whole groups of four characters of the standard alphabet, padding only
// at the end. Anything else (white space included) gives nothing.
std::optional<std::vector<std::uint8_t>> Base64Decode(std::string_view text);

// `count` bytes from the secure generator. Throws std::runtime_error when it cannot deliver.
std::vector<std::uint8_t> RandomBytes(std::size_t count);

}  // namespace Corvel
