#pragma once
// A ws:// or wss:// URL split into what a connection needs.

#include <optional>
#include <string>

namespace Corvel {

struct WebSocketUrl {
    bool secure = false;
    std::string host;        // without IPv6 brackets, for lookup and certificate checks
    std::string port;        // "80" / "443" when the URL names none
    std::string hostHeader;  // as the Host header wants it
    std::string target;      // path and query, at least "/"

    // Nothing, with `error` set, for another scheme, user info, an empty host or a port outside
    // 1-65535.
    static std::optional<WebSocketUrl> Parse(const std::string& url, std::string& error);
};

}  // namespace Corvel
