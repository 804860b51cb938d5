#pragma once
// A bare UDP game client for tests of the local server: one KCP conversation (0) on a connected
// UDP socket, driven on real time by the calling thread, envelopes written and read with the
// server's own MessagePack value. It speaks only what a test needs: the handshake, plain data
// messages out (payload kind 4) and in (kind 5), and the disconnect; and it sends any datagram by
// hand, so that a test can throw bytes at the server that no client would.

#include "platform/kcp/Kcp.h"
#include "server/GameValue.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Corvel::Testing {

class RawKcpClient {
public:
    using Bytes = std::vector<std::uint8_t>;
    static constexpr std::uint8_t RELIABLE = 1;
    static constexpr std::uint8_t HANDSHAKE = 1;
    static constexpr std::uint8_t DATA = 3;
    static constexpr std::uint8_t DISCONNECT = 4;
    // Bounds a wait in real time; no time rule.
    static constexpr std::chrono::seconds LIMIT{5};

    explicit RawKcpClient(std::uint16_t port)
        : kcp_(0, [this](std::span<const std::uint8_t> bytes) {
              Bytes datagram{RELIABLE};
              datagram.insert(datagram.end(), bytes.begin(), bytes.end());
              SendDatagram(datagram);
          }) {
        fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(fd_, reinterpret_cast<const sockaddr*>(&to), sizeof to);
        kcp_.SetNoDelay(1, 10, 2, true);
        kcp_.SetWindowSize(4096, 4096);
        kcp_.SetMtu(1199);
    }
    ~RawKcpClient() { ::close(fd_); }
    RawKcpClient(const RawKcpClient&) = delete;
    RawKcpClient& operator=(const RawKcpClient&) = delete;

    void SendDatagram(const Bytes& datagram) { ::send(fd_, datagram.data(), datagram.size(), 0); }

    // Sends the handshake and waits for its answer.
    bool Handshake() {
        SendReliable({HANDSHAKE});
        auto answer = NextReliable();
        return answer && *answer == Bytes{HANDSHAKE};
    }
    void Disconnect() {
        SendReliable({DISCONNECT});
        Pump(std::chrono::milliseconds(50));
    }
    // Sends {"t", "id", "data"} and returns the next message; none when nothing came in time.
    std::optional<Server::GameValue> Request(const std::string& type, Server::GameValue data) {
        const Bytes body = Server::GameValue::Map({{"t", type}, {"id", ++lastId_}, {"data", std::move(data)}}).Encode();
        Bytes message{DATA, 4};
        const auto length = static_cast<std::uint32_t>(4 + body.size());
        for (int i = 0; i < 4; ++i) message.push_back(static_cast<std::uint8_t>(length >> (8 * i)));
        message.insert(message.end(), body.begin(), body.end());
        SendReliable(message);
        for (;;) {
            auto next = NextReliable();
            if (!next) return std::nullopt;
            // DATA, kind 5, int32 length, body; anything else (pings' answers) is skipped.
            if (next->size() >= 6 && (*next)[0] == DATA && (*next)[1] == 5) {
                return Server::GameValue::Decode(std::span<const std::uint8_t>(*next).subspan(6));
            }
        }
    }
    std::int64_t RegisterAndLogIn(const std::string& clientKey = "test-client-key") {
        auto reg = Request("auth.register", Server::GameValue::Map({{"ckey", clientKey}}));
        if (!reg || reg->StringAt("errorCode") != "ok") return 0;
        const Server::GameValue& data = *reg->Find("data");
        auto login = Request("user.login", Server::GameValue::Map({{"login", data.StringAt("uid")},
                                                                  {"auth", data.StringAt("password")},
                                                                  {"ckey", clientKey}}));
        return login && login->StringAt("errorCode") == "ok" ? login->Find("data")->IntAt("id") : 0;
    }

    // One reliable message: the header byte, then its content.
    void SendReliable(const Bytes& message) {
        kcp_.Send(std::span<const std::uint8_t>(message));
        kcp_.Update(NowMs());
        kcp_.Flush();
    }
private:
    // Runs the engine on what arrives until a whole message is there or the limit passes.
    std::optional<Bytes> NextReliable() {
        const auto end = std::chrono::steady_clock::now() + LIMIT;
        while (std::chrono::steady_clock::now() < end) {
            if (kcp_.PeekSize() > 0) {
                Bytes message(static_cast<std::size_t>(kcp_.PeekSize()));
                kcp_.Receive(message);
                return message;
            }
            Pump(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }
    void Pump(std::chrono::milliseconds wait) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(wait.count())) > 0) {
            std::uint8_t buffer[2048];
            for (;;) {
                const auto n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n <= 0) break;
                if (buffer[0] == RELIABLE) kcp_.Input(std::span<const std::uint8_t>(buffer + 1, static_cast<std::size_t>(n - 1)));
            }
        }
        kcp_.Update(NowMs());
    }
    std::uint32_t NowMs() const {
        return static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count());
    }

    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    Kcp kcp_;
    int fd_ = -1;
    std::int64_t lastId_ = 0;
};

}  // namespace Corvel::Testing
