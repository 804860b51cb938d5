/*
 * Runs the parser over a table of good URLs, comparing every field, and over a list of bad ones
 * that must give no result and an error quoting the input.
 */
#include "platform/net/WebSocketUrl.h"

#include <gtest/gtest.h>

namespace Corvel {
namespace {

// The rows cover an explicit port, both default ports, an upper-case scheme, a query with no path,
// a dropped fragment and a bracketed IPv6 host.
TEST(WebSocketUrlTest, SplitsWhatAConnectionNeeds) {
    struct Case {
        const char* url;
        bool secure;
        const char* host;
        const char* port;
        const char* hostHeader;
        const char* target;
    };
    const Case cases[] = {
        {"ws://127.0.0.1:8080/game?x=1", false, "127.0.0.1", "8080", "127.0.0.1:8080", "/game?x=1"},
        {"WSS://example.test", true, "example.test", "443", "example.test", "/"},
        {"ws://example.test?q#frag", false, "example.test", "80", "example.test", "/?q"},
        {"ws://[::1]:9000/p", false, "::1", "9000", "[::1]:9000", "/p"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        std::string error;
        auto url = WebSocketUrl::Parse(c.url, error);
        ASSERT_TRUE(url) << error;
        EXPECT_EQ(url->secure, c.secure);
        EXPECT_EQ(url->host, c.host);
        EXPECT_EQ(url->port, c.port);
        EXPECT_EQ(url->hostHeader, c.hostHeader);
        EXPECT_EQ(url->target, c.target);
    }
}

// In order: no "://", another scheme, user info, an empty host, ports just outside 1-65535 on both
// sides, a non-digit in the port and an unclosed bracket.
TEST(WebSocketUrlTest, RefusesWhatItCannotConnectTo) {
    for (const char* bad : {"127.0.0.1:80", "http://host/", "ws://user@host/", "ws://:80/", "ws://host:0/",
                            "ws://host:65536/", "ws://host:8a/", "ws://[::1/"}) {
        SCOPED_TRACE(bad);
        std::string error;
        EXPECT_FALSE(WebSocketUrl::Parse(bad, error));
        EXPECT_NE(error.find(bad), std::string::npos);
    }
}

}  // namespace
}  // namespace Corvel
