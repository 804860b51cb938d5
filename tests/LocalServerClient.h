#pragma once
// Points the client library at a local server program on the loopback: its WebSocket port, a UDP
// address when given (the program's, or a relay's), the server tables when given. Both transports
// pace themselves in real time, since the tests' world clock stands still.

#include "backend/record/BrivoObject.h"
#include "backend/session/BrivoCommunicator.h"
#include "backend/transport/BrivoClient.h"
#include "backend/transport/BrivoConfig.h"
#include "backend/transport/ClientTransport.h"
#include "backend/transport/KcpTransport.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dispatcher.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Corvel::Testing {

inline void PointClientAt(std::uint16_t wsPort, const std::optional<std::string>& udpAddress = std::nullopt,
                          const std::string& tablesBase = {}) {
    using namespace Brivo;
    auto config = BrivoObject::Create({{"client_key", "test-client-key"}});
    config->Set("server_urls",
                std::make_shared<BrivoList>(BrivoList{BrivoValue("ws://127.0.0.1:" + std::to_string(wsPort) + "/")}));
    if (udpAddress) config->Set("server_udp_urls", std::make_shared<BrivoList>(BrivoList{BrivoValue(*udpAddress)}));
    if (!tablesBase.empty()) config->Set("tables_path", std::make_shared<BrivoList>(BrivoList{BrivoValue(tablesBase)}));
    BrivoConfig::Init(config, Dispatcher::Main());
    BrivoClient::Options options;
    options.webSocket.clock = std::make_shared<SystemClock>();
    options.kcpFactory = [] {
        KcpTransport::Options kcp;
        kcp.clock = std::make_shared<SystemClock>();
        return std::make_shared<KcpSide<KcpTransport>>(KcpTransport::Create(std::move(kcp)));
    };
    BrivoCommunicator::SetClientOptions(std::move(options));
}

}  // namespace Corvel::Testing
