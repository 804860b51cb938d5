// corvel-local-server: the game server the game plays against here, on 127.0.0.1 only.
//
//   corvel-local-server [--ws-port N] [--udp-port N] [--http-port N] [--data-dir DIR] [--udp-loss R]
//                       [--rivals N]
//
// The game server core answers over a WebSocket and over UDP/KCP at once (one set of players);
// HTTP serves the server tables, the level content (generated into the data folder on the first
// start), profile pictures, the log upload and the remote configuration that names the ports in
// use. The players' state lives in <data folder>/server.sqlite3. Once everything listens, one
// JSON line on standard output names the ports; SIGINT or SIGTERM ends the program with status 0.

#include "apps/levelgen/ContentTree.h"
#include "platform/runtime/EngineLog.h"
#include "server/GameServerCore.h"
#include "server/GameStore.h"
#include "server/HttpSite.h"
#include "server/KcpBinding.h"
#include "server/ServerOptions.h"
#include "server/WebSocketBinding.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <pthread.h>

namespace {

using namespace Corvel;
using namespace Corvel::Server;

constexpr int LEVEL_COUNT = 200;
// A client may send no more than this in one WebSocket message.
constexpr std::size_t MAX_MESSAGE_BYTES = 1024 * 1024;
constexpr const char* STORE_FILE = "server.sqlite3";
constexpr const char* CONTENT_FOLDER = "content";
constexpr const char* REMOTE_CONFIG_FILE = "remote_config.json";

int Fail(const std::string& message) {
    std::fprintf(stderr, "corvel-local-server: %s\n", message.c_str());
    return 1;
}

// The content tree, generated once: into a folder of its own first, so that a start that is cut
// short never leaves half a tree that looks whole.
bool EnsureContent(const std::filesystem::path& dataDir, std::string& error) {
    const auto content = dataDir / CONTENT_FOLDER;
    if (std::filesystem::exists(content / LevelGen::CONTENT_PATH / "images.json")) return true;
    const auto partial = dataDir / "content.partial";
    std::error_code ec;
    std::filesystem::remove_all(partial, ec);
    EngineLog::Log("[corvel-local-server] generating " + std::to_string(LEVEL_COUNT) + " levels into " +
                   content.string());
    if (!LevelGen::WriteContentTree(partial, LEVEL_COUNT, &error)) return false;
    std::filesystem::remove_all(content, ec);
    std::filesystem::rename(partial, content, ec);
    if (ec) error = "cannot move the content into place: " + ec.message();
    return !ec;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The shipped remote configuration with the game's default ports replaced by the ones in use.
std::string RemoteConfig(std::uint16_t ws, std::uint16_t udp, std::uint16_t http) {
    std::string text = ReadFile(CORVEL_REMOTE_CONFIG_TEMPLATE);
    if (text.empty()) {
        EngineLog::Warning(std::string("[corvel-local-server] no remote configuration at ") +
                           CORVEL_REMOTE_CONFIG_TEMPLATE);
        return {};
    }
    const std::pair<std::string, std::uint16_t> ports[] = {
        {":" + std::to_string(ServerOptions::DEFAULT_WS_PORT), ws},
        {":" + std::to_string(ServerOptions::DEFAULT_UDP_PORT), udp},
        {":" + std::to_string(ServerOptions::DEFAULT_HTTP_PORT), http},
    };
    for (const auto& [from, port] : ports) {
        const std::string to = ":" + std::to_string(port);
        for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
            text.replace(at, from.size(), to);
        }
    }
    return text;
}

std::vector<ServerTable> Tables(const GameServerCore& core) {
    nlohmann::ordered_json prizes = {{"list", nlohmann::ordered_json::array()}};
    const auto rewards = core.ChampionshipSettings().rewardsByPlace;
    for (std::size_t place = 0; place < rewards.size(); ++place) {
        prizes["list"].push_back({{"id", place + 1}, {"reward", rewards[place]}});
    }
    return {{"ChampTour", 1, prizes.dump()}, {"Logic", 1, R"({"list":[]})"}};
}

}  // namespace

int main(int argc, char** argv) {
    const ServerOptions options = ServerOptions::Parse(std::vector<std::string>(argv + 1, argv + argc));
    if (!options.error.empty()) {
        std::fprintf(stderr, "corvel-local-server: %s\n%s", options.error.c_str(), ServerOptions::Usage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(ServerOptions::Usage().c_str(), stdout);
        return 0;
    }

    // Every thread started from here on inherits the mask, so the signals reach sigwait alone.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    std::error_code ec;
    std::filesystem::create_directories(options.dataDir, ec);
    if (ec) return Fail("cannot make the data folder " + options.dataDir.string() + ": " + ec.message());
    std::string error;
    if (!EnsureContent(options.dataDir, error)) return Fail("cannot generate the level content: " + error);

    try {
        auto store = std::make_shared<GameStore>(options.dataDir / STORE_FILE);
        GameServerCore core;
        core.SetRecording(false);
        core.SetState(store);
        if (options.rivals > 0) {
            RivalOptions rivals;
            rivals.count = options.rivals;
            core.SeedRivals(rivals);
        }

        WebSocketPeerOptions wsOptions;
        wsOptions.port = options.wsPort;
        wsOptions.record = false;
        wsOptions.maxMessageBytes = MAX_MESSAGE_BYTES;
        WebSocketBinding webSocket(core, wsOptions);

        KcpBindingOptions udpOptions;
        udpOptions.port = options.udpPort;
        udpOptions.record = false;
        KcpBinding udp(core, udpOptions);
        udp.SetDropShare(options.udpLoss);

        HttpSiteOptions httpOptions;
        httpOptions.port = options.httpPort;
        httpOptions.contentFolder = options.dataDir / CONTENT_FOLDER;
        httpOptions.clientKey = core.ClientKey();
        httpOptions.tables = Tables(core);
        HttpSite http(httpOptions, *store);
        // The configuration names the HTTP port, known only now.
        const std::string config = RemoteConfig(webSocket.Port(), udp.Port(), http.Port());
        http.SetRemoteConfig(config);
        std::ofstream(options.dataDir / REMOTE_CONFIG_FILE, std::ios::binary) << config;

        std::printf("{\"ws_port\": %u, \"udp_port\": %u, \"http_port\": %u}\n", unsigned{webSocket.Port()},
                    unsigned{udp.Port()}, unsigned{http.Port()});
        std::fflush(stdout);

        int signal = 0;
        sigwait(&stopSignals, &signal);
        EngineLog::Log(std::string("[corvel-local-server] ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") +
                       ": stopping");
        webSocket.Stop();
        udp.Stop();
        http.Stop();
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    return 0;
}
