#include "platform/engine/Crypto.h"

#include <gtest/gtest.h>

#include <numeric>

namespace Corvel {
namespace {

TEST(CryptoTest, Md5MatchesKnownDigests) {
    struct Case {
        std::string_view input;
        std::string_view hex;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Md5Hex(c.input), c.hex) << c.input;
        const Md5Digest digest = Md5(c.input);
        EXPECT_EQ(Md5Hex(std::span<const std::uint8_t>(
                      reinterpret_cast<const std::uint8_t*>(c.input.data()), c.input.size())),
                  c.hex);
        EXPECT_EQ(digest[0], std::stoi(std::string(c.hex.substr(0, 2)), nullptr, 16));
    }
}

TEST(CryptoTest, Base64EncodesAndDecodesStandardVectors) {
    struct Case {
        std::string_view plain;
        std::string_view encoded;
    };
    const Case cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe?", "//4/"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Base64Encode(c.plain), c.encoded) << c.plain;
        auto decoded = Base64Decode(c.encoded);
        ASSERT_TRUE(decoded.has_value()) << c.encoded;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), c.plain);
    }
}

TEST(CryptoTest, Base64RoundTripsEveryByteValue) {
    std::vector<std::uint8_t> all(256);
    std::iota(all.begin(), all.end(), 0);
    for (std::size_t n : {0u, 1u, 2u, 3u, 255u, 256u}) {
        std::span<const std::uint8_t> part(all.data(), n);
        auto decoded = Base64Decode(Base64Encode(part));
        ASSERT_TRUE(decoded.has_value());
        EXPECT_EQ(*decoded, std::vector<std::uint8_t>(part.begin(), part.end()));
    }
}

TEST(CryptoTest, Base64DecodeRefusesMalformedText) {
    for (std::string_view bad : {"Zg=", "Z===", "Zm9v\n", "Zm-v", "=Zm9", "Zg==Zg==", "Zm9v Zm9v", "A=AA"}) {
        EXPECT_FALSE(Base64Decode(bad).has_value()) << bad;
    }
    std::string withNul("Zm\0v", 4);
    EXPECT_FALSE(Base64Decode(withNul).has_value());
}

TEST(CryptoTest, RandomBytesGivesTheCountAskedAndVaries) {
    EXPECT_TRUE(RandomBytes(0).empty());
    const auto a = RandomBytes(32);
    const auto b = RandomBytes(32);
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);  // 2^-256 chance of a false failure
}

}  // namespace
}  // namespace Corvel
