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
    // Lets messages already on their way arrive (and their answers come back) before a test
    // checks what came.
    void Settle() { WaitFor([] { return false; }, std::chrono::milliseconds(200)); }

    World world_;
    std::shared_ptr<MemorySecretKeyStore> keys_ = std::make_shared<MemorySecretKeyStore>();
    Peers::FakeGameServer server_;
    std::optional<Corvel::Test::HttpHost> tableHost_;
};

}  // namespace Corvel::Brivo::Testing
