// The looped WebSocket client under traffic from several threads against a loopback echo peer:
// sends from any thread, the receive loop handing messages to the main thread, and a disconnect
// while both loops are busy.

#include "backend/transport/LoopWebSocketWrapper.h"

#include "backend/transport/TransportTestSupport.h"
#include "tests/peers/WebSocketPeer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace Corvel::Brivo {
namespace {

using Testing::WaitPumping;

TEST(LoopWebSocketWrapperConcurrencyTest, SendsFromManyThreadsAllComeBackAndDisconnectStopsTheLoops) {
    Testing::InitConfig({});
    Peers::WebSocketPeer peer;
    peer.SetEcho(true);
    LoopWebSocketWrapper::Options options;
    options.clock = std::make_shared<SystemClock>();
    auto wrapper = LoopWebSocketWrapper::Create(LoopWebSocketWrapper::RECEIVE_BUFFER_SIZE,
                                                LoopWebSocketWrapper::MESSAGE_BUFFER_SIZE, options);
    std::atomic<int> opened{0}, closed{0};
    std::mutex mutex;
    std::set<std::vector<std::uint8_t>> received;
    wrapper->OnConnectionOpened = [&] { ++opened; };
    wrapper->OnConnectionClosed = [&] { ++closed; };
    wrapper->ProcessMessage = [&](std::vector<std::uint8_t> bytes) {
        std::lock_guard lock(mutex);
        received.insert(std::move(bytes));
    };
    wrapper->Connect(peer.Url());
    ASSERT_TRUE(WaitPumping([&] { return opened == 1; }));

    constexpr int THREADS = 4, EACH = 5;
    std::vector<std::thread> senders;
    for (int t = 0; t < THREADS; ++t) {
        senders.emplace_back([&, t] {
            for (int i = 0; i < EACH; ++i) {
                // Some messages span several receives.
                std::vector<std::uint8_t> bytes(i % 2 ? 9000 : 3, static_cast<std::uint8_t>(t));
                bytes[0] = static_cast<std::uint8_t>(i);
                wrapper->SendRequest(bytes);
            }
        });
    }
    for (auto& s : senders) s.join();
    ASSERT_TRUE(WaitPumping([&] {
        std::lock_guard lock(mutex);
        return received.size() == THREADS * EACH;
    }, std::chrono::seconds(20)));

    // Traffic still flowing while the wrapper disconnects from another thread.
    for (int i = 0; i < 10; ++i) wrapper->SendRequest(std::vector<std::uint8_t>(5000, 1));
    std::thread stopper([&] { wrapper->Disconnect(); });
    stopper.join();
    EXPECT_FALSE(wrapper->IsConnected());
    ASSERT_TRUE(peer.WaitForOpenConnections(0));
    Testing::Settle();
    EXPECT_EQ(closed, 0);
    wrapper->Dispose();
    Dispatcher::Main().Shutdown();
}

}  // namespace
}  // namespace Corvel::Brivo
