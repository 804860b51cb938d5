#include "platform/net/PercentEncoding.h"

#include <gtest/gtest.h>

namespace Corvel {
namespace {

TEST(PercentEncodingTest, KeepsUnreservedAndEncodesEveryOtherByte) {
    struct Case {
        std::string_view text;
        std::string_view encoded;
    };
    const Case cases[] = {
        {"", ""},
        {"Az09-._~", "Az09-._~"},
        {"../a b?x=1#", "..%2Fa%20b%3Fx%3D1%23"},
        {"a+b&c/d", "a%2Bb%26c%2Fd"},
        {"\xD0\xAF", "%D0%AF"},  // a Cyrillic letter's two UTF-8 bytes
        {std::string_view("\0\xFF", 2), "%00%FF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PercentEncode(c.text), c.encoded) << c.text;
    }
}

}  // namespace
}  // namespace Corvel
