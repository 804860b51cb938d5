// Datagrams from the game server into the KCP engine with the connection's settings: each input
// is a run of datagrams (2-byte length, then the bytes), given one after the other with the
// engine's clock moving on, and every complete message taken out, as the connection does.

#include "backend/transport/KcpConnection.h"
#include "fuzz/FuzzGuard.h"
#include "platform/kcp/Kcp.h"

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

using namespace Corvel;
using namespace Corvel::Brivo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::Guarded("Kcp::Input", std::span(data, size), [&](Fuzz::FuzzGuard&) {
        std::span<const std::uint8_t> input(data, size);
        std::size_t sent = 0;
        Kcp kcp(KcpConnection::KCP_CONVERSATION, [&](std::span<const std::uint8_t> d) {
            if (d.size() > KcpConnection::KCP_MTU) __builtin_trap();
            sent += d.size();
        });
        kcp.SetNoDelay(KcpConnection::KCP_NODELAY, KcpConnection::KCP_INTERVAL_MS, KcpConnection::KCP_FAST_RESEND,
                       KcpConnection::KCP_CONGESTION_WINDOW_OFF);
        kcp.SetWindowSize(KcpConnection::KCP_SEND_WINDOW, KcpConnection::KCP_RECEIVE_WINDOW);
        kcp.SetMtu(KcpConnection::KCP_MTU);
        kcp.SetDeadLink(KcpConnection::KCP_DEAD_LINK);
        const std::uint8_t hello[] = {3, 'h', 'i'};
        kcp.Send(std::span<const std::uint8_t>(hello));
        std::vector<std::uint8_t> message(KcpConnection::KCP_MESSAGE_BUFFER_BYTES);
        std::uint32_t now = 0;
        while (input.size() >= 2) {
            const std::size_t length = std::min<std::size_t>(input[0] | input[1] << 8, input.size() - 2);
            (void)kcp.Input(input.subspan(2, length));
            input = input.subspan(2 + length);
            now += 10;
            kcp.Update(now);
            for (int n; (n = kcp.Receive(message)) > 0;)
                if (static_cast<std::size_t>(n) > message.size()) __builtin_trap();
            (void)kcp.Check(now);
        }
    });
    return 0;
}
