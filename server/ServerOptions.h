#pragma once
// The local server's command line:
//   --ws-port N      WebSocket game server (default 47780; 0: any free port)
//   --udp-port N     UDP/KCP game server   (default 47781; 0: any free port)
//   --http-port N    HTTP: tables, level content, pictures, log upload (default 47782; 0: any free)
//   --data-dir DIR   store and generated content (default: $XDG_DATA_HOME/corvel-local-server,
//                    else ~/.local/share/corvel-local-server)
//   --udp-loss R     share of UDP datagrams lost on purpose, 0 to 1 (default 0)
//   --rivals N       stand-in players on the leaderboard, the first 19 also in the championship
//                    (default 200; 0: none, and the championship keeps the bots it had)
//   --help
// Each flag takes its value as the next word or after "=".

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Corvel::Server {

struct ServerOptions {
    static constexpr std::uint16_t DEFAULT_WS_PORT = 47780;
    static constexpr std::uint16_t DEFAULT_UDP_PORT = 47781;
    static constexpr std::uint16_t DEFAULT_HTTP_PORT = 47782;
    static constexpr const char* DATA_FOLDER_NAME = "corvel-local-server";

    std::uint16_t wsPort = DEFAULT_WS_PORT;
    std::uint16_t udpPort = DEFAULT_UDP_PORT;
    std::uint16_t httpPort = DEFAULT_HTTP_PORT;
    std::filesystem::path dataDir;
    double udpLoss = 0;
    static constexpr int DEFAULT_RIVALS = 200;
    int rivals = DEFAULT_RIVALS;
    bool help = false;

    // Empty when the line was good; otherwise what was wrong, for one line on standard error.
    std::string error;

    // The arguments after the program's name; the default folder from XDG_DATA_HOME and HOME.
    static ServerOptions Parse(const std::vector<std::string>& arguments);
    static ServerOptions Parse(const std::vector<std::string>& arguments, const char* xdgDataHome, const char* home);
    static std::filesystem::path DefaultDataDir(const char* xdgDataHome, const char* home);
    static std::string Usage();
};

}  // namespace Corvel::Server
