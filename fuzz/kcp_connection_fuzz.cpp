// The KCP connection's dispatch of what the server sends (handshake, data, chunks, compressed
// chunks, pings, disconnect), through a socket the target drives. An input is a run of steps,
// each an operation byte, a 2-byte length and that many bytes:
//   0 a raw datagram (channel byte first)        1 a reliable message sent by the server's engine
//   2 an unreliable message                       3 time moves on by the length in ms
// After each step the connection ticks, as its network loop does.

#include "backend/transport/KcpConnection.h"
#include "backend/transport/testing/KcpTestSupport.h"
#include "fuzz/FuzzGuard.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/EngineLog.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

using namespace Corvel;
using namespace Corvel::Brivo;
using Corvel::Brivo::Testing::ScriptedSocket;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EngineLog::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Guarded("KcpConnection", std::span(data, size), [&](Fuzz::FuzzGuard&) {
        std::span<const std::uint8_t> input(data, size);
        auto clock = std::make_shared<ManualClock>();
        auto socket = std::make_shared<ScriptedSocket>();
        auto connection = std::make_shared<KcpConnection>(clock, [socket]() -> std::shared_ptr<DatagramSocket> { return socket; });
        std::size_t delivered = 0;
        connection->OnData.Add(Event<KcpConnection::Bytes, KcpChannel, bool>::Make(
            &delivered, nullptr, [&](KcpConnection::Bytes bytes, KcpChannel, bool) { delivered += bytes.size(); }));
        // The server's end: an engine with the client's settings, its datagrams on the socket.
        Kcp server(KcpConnection::KCP_CONVERSATION, [&](std::span<const std::uint8_t> bytes) {
            std::vector<std::uint8_t> datagram{static_cast<std::uint8_t>(KcpChannel::Reliable)};
            datagram.insert(datagram.end(), bytes.begin(), bytes.end());
            socket->Queue(std::move(datagram));
        });
        server.SetNoDelay(1, 10, 2, true);
        server.SetWindowSize(4096, 4096);
        server.SetMtu(KcpConnection::KCP_MTU);
        connection->Connect("server.test", 7777, std::chrono::milliseconds(3000), std::chrono::milliseconds(5000));
        socket->Complete(true);
        std::uint32_t serverMs = 0;
        while (input.size() >= 3) {
            const std::uint8_t op = input[0] % 4;
            const std::size_t length = std::min<std::size_t>(input[1] | input[2] << 8, input.size() - 3);
            const auto bytes = input.subspan(3, op == 3 ? 0 : length);
            input = input.subspan(3 + bytes.size());
            switch (op) {
                case 0: socket->Queue({bytes.begin(), bytes.end()}); break;
                case 1:
                    if (!bytes.empty()) server.Send(bytes);
                    break;
                case 2: {
                    std::vector<std::uint8_t> datagram{static_cast<std::uint8_t>(KcpChannel::Unreliable)};
                    datagram.insert(datagram.end(), bytes.begin(), bytes.end());
                    socket->Queue(std::move(datagram));
                    break;
                }
                default: clock->Advance(std::chrono::milliseconds(length & 0x3FFF)); break;
            }
            clock->Advance(std::chrono::milliseconds(10));
            serverMs += 10;
            // What the client sent reaches the server's engine (its acknowledgements included).
            for (auto& datagram : socket->TakeSent())
                if (!datagram.empty() && datagram[0] == static_cast<std::uint8_t>(KcpChannel::Reliable))
                    server.Input(std::span<const std::uint8_t>(datagram).subspan(1));
            server.Update(serverMs);
            connection->Tick();
        }
        connection->Disconnect();
    });
    return 0;
}
