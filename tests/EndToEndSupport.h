#pragma once
// The set-up the end-to-end tests share: a test world, the fake game server on a loopback port
// (and, when asked for, a loopback table host), and the client configured for them. The
// communicator's timers run on the world's manual clock; the transport paces its sends in real
// time, so the waits only bound how long the loopback may take.

#include "backend/record/BrivoObject.h"
#include "backend/session/BrivoCommunicator.h"
#include "backend/transport/BrivoPrefs.h"
#include "backend/session/SharedPrefs.h"
#include "backend/transport/BrivoClient.h"
#include "backend/transport/BrivoConfig.h"
#include "platform/runtime/EngineLog.h"
#include "platform/engine/SecretKeyStore.h"
#include "platform/engine/World.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dispatcher.h"
#include "tests/peers/FakeGameServer.h"
#include "tests/peers/HttpHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace Corvel::Brivo::Testing {

enum class TableHost { None, Served };

class EndToEndTest : public ::testing::Test {
protected:
    explicit EndToEndTest(TableHost tables = TableHost::None) {
        EngineLog::SetEcho(false);
        SecretKeyStore::SetCurrent(keys_);
        auto config = BrivoObject::Create({{"client_key", Peers::GameServerCore::DEFAULT_CLIENT_KEY},
                                           {"service_websocket", server_.Url()}});
        if (tables == TableHost::Served) {
            tableHost_.emplace();
            config->Set("tables_path", std::make_shared<BrivoList>(BrivoList{BrivoValue(tableHost_->Base("t"))}));
        }
        BrivoConfig::Init(config, Dispatcher::Main());
        if (tableHost_) BrivoConfig::SetPersistentDataPath(world_.dataRoot().Path().string());
        BrivoClient::Options options;
        options.webSocket.clock = std::make_shared<SystemClock>();
        BrivoCommunicator::SetClientOptions(options);
        server_.SetTypeHandler(SETTLE_MARKER, [](int, std::int64_t, const Peers::GameValue&) { return Peers::TypeReply{}; });
    }
    ~EndToEndTest() override {
        EndCommunicator();
        SharedPrefs::SetStore(nullptr);
        SecretKeyStore::SetCurrent(nullptr);
    }

    // Ends the communicator and then the servers; safe to call again.
    void EndCommunicator() {
        BrivoCommunicator::DestroyInstance();
        server_.Stop();
        if (tableHost_) tableHost_->Stop();
    }

    // An account on the server whose credentials the client has stored, so that it logs in.
    Peers::Account StoreAccount(const std::string& name) {
        auto account = server_.CreateAccount(name);
        SharedPrefs::SetString(BrivoPrefs::AUTH_UID(), account.uid);
        SharedPrefs::SetString(BrivoPrefs::AUTH_KEY(), account.password);
        return account;
    }

    // Runs frames without moving the clock until pred holds or the loopback took too long.
    bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            world_.RunFrame(Seconds(0));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Before a test checks that something did not reach the server: runs the main thread's queue
    // until it is empty, then sends a marker request through the client and waits until the server
    // has it. The client's messages leave in order on its one connection, so whatever it sent
    // before the marker has reached the server by then. Without a connection nothing can reach it.
    void Settle() {
        for (int emptyPumps = 0; emptyPumps < 2;) {
            world_.RunFrame(Seconds(0));
            emptyPumps = Dispatcher::Main().Pump() == 0 ? emptyPumps + 1 : 0;
        }
        auto communicator = BrivoCommunicator::Instance();
        const std::shared_ptr<BrivoClient> client = communicator ? communicator->Client() : nullptr;
        if (!client || !client->Connected()) return;
        const std::size_t before = server_.ReceivedOfType(SETTLE_MARKER).size();
        client->SendRequest(SETTLE_MARKER, nullptr);
        EXPECT_TRUE(WaitFor([&] { return server_.ReceivedOfType(SETTLE_MARKER).size() > before; }))
            << "the settle marker never reached the server";
    }
    static constexpr const char* SETTLE_MARKER = "test.settle";

    World world_;
    std::shared_ptr<MemorySecretKeyStore> keys_ = std::make_shared<MemorySecretKeyStore>();
    Peers::FakeGameServer server_;
    std::optional<Corvel::Test::HttpHost> tableHost_;
};

}  // namespace Corvel::Brivo::Testing
