#pragma once
// The client library's session against the local server program for the fault tests: the
// program started as a real process on free ports with a data folder of the test's own (its
// level content linked from the shared generated tree), the client pointed at it (the UDP
// address may be a relay's), then the app shell's login order. Waits only bound the loopback.

#include "backend/api/BrivoApi.h"
#include "backend/session/BrivoAuthCommunicator.h"
#include "backend/session/BrivoCommunicator.h"
#include "backend/session/SharedPrefs.h"
#include "backend/transport/BrivoClient.h"
#include "backend/transport/BrivoConfig.h"
#include "backend/transport/ClientTransport.h"
#include "backend/transport/KcpTransport.h"
#include "platform/engine/SecretKeyStore.h"
#include "platform/engine/TempFolder.h"
#include "platform/engine/World.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dispatcher.h"
#include "platform/runtime/EngineLog.h"
#include "tests/LocalServerClient.h"
#include "tests/LocalServerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Corvel::Testing {

class FaultSession {
public:
    static constexpr std::chrono::seconds WAIT_LIMIT{30};

    FaultSession() {
        EngineLog::SetEcho(false);
        SecretKeyStore::SetCurrent(keys_);
        std::filesystem::create_directory_symlink(CORVEL_LOCAL_SERVER_CONTENT, data_.Path() / "content");
    }
    ~FaultSession() {
        Brivo::BrivoCommunicator::DestroyInstance();
        server_.reset();
        SharedPrefs::SetStore(nullptr);
        SecretKeyStore::SetCurrent(nullptr);
    }
    FaultSession(const FaultSession&) = delete;
    FaultSession& operator=(const FaultSession&) = delete;

    // Starts the program with `extra` flags (its log into `stderrFile` when given); false when it
    // named no ports.
    bool StartServer(std::vector<std::string> extra = {}, const std::filesystem::path& stderrFile = {}) {
        server_.emplace(LocalServerProcess::FreePorts(data_.Path(), std::move(extra)), stderrFile);
        return server_->WaitStarted();
    }
    // Starts the program again on the same data folder and the ports it had.
    bool RestartServerOnSamePorts() {
        const auto ports = server_->Ports();
        server_.reset();
        server_.emplace(std::vector<std::string>{"--ws-port", std::to_string(ports.ws), "--udp-port",
                                                 std::to_string(ports.udp), "--http-port", std::to_string(ports.http),
                                                 "--data-dir", data_.Path().string()});
        return server_->WaitStarted();
    }
    LocalServerProcess& Server() { return *server_; }

    // Points the client at the program; UDP at `udpPort` when given (0: the program's own port),
    // the server tables at `tablesBase` when given.
    void Configure(std::optional<std::uint16_t> udpPort, const std::string& tablesBase = {}) {
        const auto& ports = server_->Ports();
        std::optional<std::string> udp;
        if (udpPort) udp = "127.0.0.1:" + std::to_string(*udpPort ? *udpPort : ports.udp);
        PointClientAt(ports.ws, udp, tablesBase);
    }

    // Communicator, game API, login; false when the login did not come in time.
    bool LogIn() {
        auto comm = Brivo::BrivoCommunicator::Instance();
        comm->StartCommunicator(true, Dispatcher::Main());
        Brivo::BrivoApi::Initialize();
        return WaitFor([&] { return comm->LoggedIn(); });
    }

    // Runs frames (the main thread's posted work) until `pred` holds or the limit passed; the
    // world's clock moves by `step` a frame (the pauses and time-outs that run on it).
    bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds limit = WAIT_LIMIT,
                 std::chrono::milliseconds step = std::chrono::milliseconds(0)) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            world_.clock().Advance(step);
            world_.RunFrame(Seconds(0));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    World& world() { return world_; }
    const std::filesystem::path& DataDir() const { return data_.Path(); }

private:
    World world_;
    std::shared_ptr<MemorySecretKeyStore> keys_ = std::make_shared<MemorySecretKeyStore>();
    TempFolder data_;
    std::optional<LocalServerProcess> server_;
};

}  // namespace Corvel::Testing
