#pragma once
// The backend's preference keys: every key is "com.corvel.brivo." followed by its own name, built
// anew on each read. The address indices are used by the configuration directly through
// Preferences; the other keys go through SharedPrefs. Both reach the same store.

#include <string>
#include <string_view>

namespace Corvel {

class BrivoPrefs {
public:
    static inline const std::string PREFIX = "com.corvel.brivo.";

    // The device account's login (the server's "uid"), string.
    static std::string AUTH_UID() { return PREFIX + "AuthUID"; }
    // The device account's password issued by the server, string.
    static std::string AUTH_KEY() { return PREFIX + "AuthKey"; }
    // Prefix of a provider's bind-done flag (int 1/0); the provider id is appended ("fb").
    static std::string AUTH_BIND_DONE() { return PREFIX + "AuthBinded_"; }
    static std::string AUTH_BIND_DONE(std::string_view providerId) { return AUTH_BIND_DONE() + std::string(providerId); }
    // The logged-in user id as decimal text.
    static std::string LOGIN_USER_ID() { return PREFIX + "LoginUserID"; }
    // Indices (int) into the WebSocket and UDP address lists.
    static std::string WEBSOCKET_URL_INDEX() { return PREFIX + "WebSocketUrlIndex"; }
    static std::string UDP_URL_INDEX() { return PREFIX + "UdpUrlIndex"; }
};

}  // namespace Corvel
