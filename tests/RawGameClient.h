#pragma once
// A bare game client for tests of the local server: one WebSocket connection (Boost.Beast,
// blocking), envelopes written and read with the server's own MessagePack value, so that a test
// can send what the client library never would (cut frames, wrong kinds, unknown types) and run
// hundreds of players at once from a few threads.

#include "server/GameValue.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Corvel::Testing {

class RawGameClient {
public:
    static constexpr const char* CLIENT_KEY = "test-client-key";

    explicit RawGameClient(std::uint16_t port) : ws_(ioc_) {
        namespace net = boost::asio;
        net::ip::tcp::endpoint endpoint(net::ip::make_address("127.0.0.1"), port);
        boost::beast::get_lowest_layer(ws_).connect(endpoint);
        boost::beast::get_lowest_layer(ws_).expires_never();
        ws_.binary(true);
        ws_.handshake("127.0.0.1:" + std::to_string(port), "/");
    }

    // Sends bytes as one binary frame; false when the connection is gone.
    bool SendBytes(const std::vector<std::uint8_t>& bytes) {
        boost::beast::error_code ec;
        ws_.write(boost::asio::buffer(bytes), ec);
        return !ec;
    }
    // Sends {"t", "id", "data"} and returns the next message that arrives; none when the
    // connection closed first.
    std::optional<Server::GameValue> Request(const std::string& type, Server::GameValue data) {
        Server::GameValue message = Server::GameValue::Map({{"t", type}, {"id", ++lastId_}, {"data", std::move(data)}});
        if (!SendBytes(message.Encode())) return std::nullopt;
        return Next();
    }
    std::optional<Server::GameValue> Next() {
        boost::beast::flat_buffer buffer;
        boost::beast::error_code ec;
        ws_.read(buffer, ec);
        if (ec) return std::nullopt;
        const auto* begin = static_cast<const std::uint8_t*>(buffer.cdata().data());
        return Server::GameValue::Decode(std::vector<std::uint8_t>(begin, begin + buffer.size()));
    }
    // True when the server ends the connection (a close frame or a cut) before sending anything.
    bool ClosedByServer() {
        boost::beast::flat_buffer buffer;
        boost::beast::error_code ec;
        ws_.read(buffer, ec);
        return static_cast<bool>(ec);
    }

    // "auth.register" then "user.login"; the user id, or 0 when either failed.
    std::int64_t RegisterAndLogIn(std::string* uid = nullptr, std::string* password = nullptr) {
        auto reg = Request("auth.register", Server::GameValue::Map({{"ckey", CLIENT_KEY}}));
        if (!reg || reg->StringAt("errorCode") != "ok") return 0;
        const Server::GameValue& data = *reg->Find("data");
        if (uid) *uid = data.StringAt("uid");
        if (password) *password = data.StringAt("password");
        return LogIn(data.StringAt("uid"), data.StringAt("password"));
    }
    std::int64_t LogIn(const std::string& uid, const std::string& password) {
        auto login = Request("user.login",
                             Server::GameValue::Map({{"login", uid}, {"auth", password}, {"ckey", CLIENT_KEY}}));
        if (!login || login->StringAt("errorCode") != "ok") return 0;
        return login->Find("data")->IntAt("id");
    }

private:
    boost::asio::io_context ioc_;
    boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
    std::int64_t lastId_ = 0;
};

}  // namespace Corvel::Testing
