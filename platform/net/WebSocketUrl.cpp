/*
 * Splits a WebSocket URL from left to right: the scheme, then the target, and last the host and
 * port out of the authority between them. A refusal at any stage returns nothing and leaves a
 * message ending in the full URL in the caller's error string; on success that string is not
 * touched.
 */
#include "platform/net/WebSocketUrl.h"

#include <algorithm>
#include <cctype>

namespace Corvel {

namespace {

bool IsPort(const std::string& text) {
    // The length limit must come before std::stoul, which could otherwise throw on a long run of
    // digits. "65536" still passes here and falls to the range check.
    if (text.empty() || text.size() > 5) return false;
    if (!std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) return false;
    const unsigned long port = std::stoul(text);
    return port >= 1 && port <= 65535;
}

}  // namespace

std::optional<WebSocketUrl> WebSocketUrl::Parse(const std::string& url, std::string& error) {
    auto invalid = [&](const std::string& why) {
        error = why + url;
        return std::nullopt;
    };
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) return invalid("Invalid WebSocket URL: ");
    std::string scheme = url.substr(0, schemeEnd);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
    WebSocketUrl out;
    if (scheme == "wss") {
        out.secure = true;
    } else if (scheme != "ws") {
        return invalid("Unsupported WebSocket URL scheme: ");
    }

    const std::string rest = url.substr(schemeEnd + 3);
    const auto pathStart = rest.find_first_of("/?#");
    const std::string authority = rest.substr(0, pathStart);
    out.target = pathStart == std::string::npos ? "/" : rest.substr(pathStart);
    if (auto hash = out.target.find('#'); hash != std::string::npos) out.target.erase(hash);
    if (out.target.empty() || out.target[0] != '/') out.target.insert(out.target.begin(), '/');
    if (authority.find('@') != std::string::npos) return invalid("Invalid WebSocket URL: ");

    std::string portText;
    if (!authority.empty() && authority[0] == '[') {
        const auto close = authority.find(']');
        if (close == std::string::npos) return invalid("Invalid WebSocket URL: ");
        out.host = authority.substr(1, close - 1);
        const std::string after = authority.substr(close + 1);
        if (!after.empty() && after[0] != ':') return invalid("Invalid WebSocket URL: ");
        if (!after.empty()) portText = after.substr(1);
    } else {
        // With no colon, substr(0, npos) takes the whole authority as the host.
        const auto colon = authority.rfind(':');
        out.host = authority.substr(0, colon);
        if (colon != std::string::npos) portText = authority.substr(colon + 1);
    }
    if (out.host.empty()) return invalid("Invalid WebSocket URL: ");
    if (!portText.empty() && !IsPort(portText)) return invalid("Invalid port in WebSocket URL: ");
    out.port = portText.empty() ? (out.secure ? "443" : "80") : portText;
    // Keeps brackets and an explicit port: "[::1]:9000" here, but "::1" in host.
    out.hostHeader = authority;
    return out;
}

}  // namespace Corvel
