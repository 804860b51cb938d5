#pragma once
// LocalServerLauncher: the local stand-in server as a child of the game program, for when no
// server is configured and none is running.
//
// The game learns its server from the remote configuration (the "brivo_config" value of the file
// the configuration stand-in fetches, FileRemoteConfig). A file named by CORVEL_REMOTE_CONFIG_FILE
// means someone configured a server: nothing is started. Otherwise the address is read from the
// file fetched by default; a server on another host, or one already listening on the loopback
// port, is left alone. Else the launcher starts corvel-local-server (found beside the program) on
// its default ports, which the built-in defaults name too, with the server's own data folder, and
// points CORVEL_REMOTE_CONFIG_FILE at the configuration the server writes there, so the game
// fetches the ports in use from it.
//
// Start does not wait for the server: the game comes up at once and its connection glue retries
// until the server listens (the first start generates the level content, which takes a while).
// The child's one JSON line of ports is read on a thread of the launcher. Stop (also from the
// destructor) sends SIGTERM and waits; the child also gets SIGTERM should the program die first.
// An end of the child that nobody asked for is logged as an error, by Poll or Stop.
//
// Threads: every member but Ports/WaitForPorts runs on one thread (the program's main thread).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <sys/types.h>

class LocalServerLauncher {
public:
    static constexpr const char* BINARY_NAME = "corvel-local-server";
    static constexpr const char* DATA_FOLDER_NAME = "corvel-local-server";
    static constexpr const char* REMOTE_CONFIG_FILE = "remote_config.json";
    static constexpr std::chrono::milliseconds CONNECT_CHECK_TIMEOUT{200};
    static constexpr std::chrono::seconds STOP_LIMIT{10};  // then SIGKILL

    struct Address {
        std::string host;
        std::uint16_t port = 0;
    };
    struct PortSet {
        std::uint16_t ws = 0, udp = 0, http = 0;
    };
    enum class Decision { UseConfigured, UseRunning, Start };

    LocalServerLauncher() = default;
    ~LocalServerLauncher();
    LocalServerLauncher(const LocalServerLauncher&) = delete;
    LocalServerLauncher& operator=(const LocalServerLauncher&) = delete;

    // The WebSocket address of the first entry of "server_urls" in a configuration text's
    // "brivo_config"; nothing when the text does not name one.
    static std::optional<Address> ConfiguredAddress(const std::string& remoteConfigText);
    // Whether something accepts TCP connections at the address (within CONNECT_CHECK_TIMEOUT).
    static bool Listening(const Address& address);
    static bool IsLoopback(const std::string& host);
    static Decision Decide(bool configuredByEnvironment, const std::optional<Address>& address,
                           bool listening);
    // The local server's own default data folder ($XDG_DATA_HOME, else ~/.local/share).
    static std::filesystem::path DefaultDataDir();

    // The whole rule of the header: decides, and starts the server beside `programPath` when no
    // other is to be used. False with `error` when it should have started one and could not.
    bool StartIfNeeded(const std::filesystem::path& programPath, std::string& error);

    // Starts `binary` with `arguments` (the data folder among them) and returns at once.
    bool Start(const std::filesystem::path& binary, const std::vector<std::string>& arguments, std::string& error);
    bool Running() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }

    // The ports of the server's line, once it came.
    std::optional<PortSet> Ports() const;
    std::optional<PortSet> WaitForPorts(std::chrono::milliseconds limit) const;

    // Notices a child that ended by itself (logged as an error); cheap, for once a second.
    void Poll();
    // Ends the child: SIGTERM, then waits (SIGKILL after STOP_LIMIT). Safe to call again.
    void Stop();

private:
    void ReadLine(int fd);
    void Reap(int status, bool asked);

    pid_t pid_ = -1;
    int stdout_ = -1;
    std::thread reader_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::optional<PortSet> ports_;
    bool lineDone_ = false;
};
