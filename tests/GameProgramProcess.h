#pragma once
// The game program and the local server as real processes for the tests that run both: the game
// (corvel-game --headless --script) with a data folder of the test's, the server on free ports
// with its own, and what the server kept read from its store once it has stopped.
// The including target defines CORVEL_GAME, CORVEL_LOCAL_SERVER and CORVEL_LOCAL_SERVER_CONTENT.

#include "platform/engine/TempFolder.h"
#include "server/GameStore.h"
#include "tests/LocalServerProcess.h"

#include <msgpack.hpp>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace Corvel::Testing {

// Bounds of the waits for the processes (they run under the sanitizers on a shared machine).
constexpr std::chrono::seconds RUN_LIMIT{100};
constexpr std::chrono::seconds OUTPUT_LIMIT{60};

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline std::size_t CountLines(const std::string& text, const std::string& line) {
    std::size_t count = 0;
    for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        count += (at == 0 || text[at - 1] == '\n') && (at + line.size() == text.size() || text[at + line.size()] == '\n');
    return count;
}

// A program (corvel-game unless told) started with arguments and changes to the environment (an
// empty value removes the variable), its standard output and error in one file.
class GameProcess {
public:
    GameProcess(const std::vector<std::string>& args, const std::map<std::string, std::string>& env,
                std::filesystem::path outputFile, std::vector<std::string> program = {CORVEL_GAME})
        : output_(std::move(outputFile)) {
        std::vector<std::string> words = std::move(program);
        words.insert(words.end(), args.begin(), args.end());
        std::vector<std::string> environment;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (!env.count(entry.substr(0, entry.find('=')))) environment.push_back(entry);
        }
        for (const auto& [key, value] : env)
            if (!value.empty()) environment.push_back(key + "=" + value);
        std::vector<char*> argv, envp;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        for (auto& e : environment) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
            ADD_FAILURE() << "cannot start " << argv[0];
            pid_ = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
    }
    ~GameProcess() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    std::string Output() const { return ReadFile(output_); }
    // Polls the output until `done` holds; false when the program ended first or time ran out.
    bool WaitForOutput(const std::function<bool(const std::string&)>& done) {
        const auto end = std::chrono::steady_clock::now() + OUTPUT_LIMIT;
        while (std::chrono::steady_clock::now() < end) {
            if (done(Output())) return true;
            if (pid_ <= 0 || ::waitpid(pid_, &status_, WNOHANG) == pid_) {
                pid_ = -1;
                return done(Output());
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    // The exit status, or 128 + the signal; killed when it runs past RUN_LIMIT.
    int Wait() {
        const auto end = std::chrono::steady_clock::now() + RUN_LIMIT;
        while (pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > end) {
                ADD_FAILURE() << "the game did not end in time";
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &status_, 0);
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        pid_ = -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    }

private:
    std::filesystem::path output_;
    pid_t pid_ = -1;
    int status_ = 0;
};

// Level 1 from the menu once logged in: the five zones, a coin for an advertisement on the win
// popup, and on to level 2 once the server has both.
const std::string PLAY_LEVEL_ONE = R"(press Play
tap-diff 0
tap-diff 1
tap-diff 2
tap-diff 3
tap-diff 4
wait-for popup WinPopup
wait-for log attr.set ok {"key":"trueLevel","val":2}
press CoinForAd
wait-for log attr.set ok {"key":"money","val":1}
press Next
)";

class GameProgramFixture : public ::testing::Test {
protected:
    GameProgramFixture() {
        std::filesystem::create_directory_symlink(CORVEL_LOCAL_SERVER_CONTENT, serverData_.Path() / "content");
        // The player has seen the first level's tutorial (its steps have tests of their own), so
        // the scripts play level 1 as any other.
        std::filesystem::create_directories(gameData_.Path() / "data");
        std::ofstream(gameData_.Path() / "data" / "preferences.json")
            << R"({"format": "corvel-preferences", "version": 1, "values": {"tutorial": {"int": 1}}})";
    }

    void StartServer(const std::vector<std::string>& args) {
        server_ = std::make_unique<LocalServerProcess>(args, serverData_.Path() / ("server-" + std::to_string(++servers_) + ".log"));
        ASSERT_TRUE(server_->WaitStarted()) << server_->Output();
    }
    void StartServerOnFreePorts() { StartServer(LocalServerProcess::FreePorts(serverData_.Path())); }
    // Again on the ports and data folder of the first start.
    void RestartServer() {
        const auto ports = ports_;
        StartServer({"--ws-port", std::to_string(ports.ws), "--udp-port", std::to_string(ports.udp), "--http-port",
                     std::to_string(ports.http), "--data-dir", serverData_.Path().string()});
    }

    std::unique_ptr<GameProcess> StartGame(const std::string& script) {
        const auto file = gameData_.Path() / ("script-" + std::to_string(++runs_) + ".txt");
        std::ofstream(file) << script;
        return std::make_unique<GameProcess>(
            std::vector<std::string>{"--headless", "--script", file.string()},
            std::map<std::string, std::string>{{"CORVEL_DATA_DIR", (gameData_.Path() / "data").string()},
                                               {"CORVEL_REMOTE_CONFIG_FILE", (serverData_.Path() / "remote_config.json").string()}},
            gameData_.Path() / ("game-" + std::to_string(runs_) + ".log"));
    }
    int PlayScript(const std::string& script) {
        auto game = StartGame(script);
        const int code = game->Wait();
        EXPECT_EQ(code, 0) << game->Output();
        return code;
    }

    // The player's id as the game stored it.
    std::int64_t PlayerId() {
        const auto prefs = nlohmann::json::parse(ReadFile(gameData_.Path() / "data" / "preferences.json"), nullptr, false);
        const auto id = prefs.is_object() ? prefs["values"]["id"]["string"] : nlohmann::json();
        return id.is_string() ? std::stoll(id.get<std::string>()) : 0;
    }
    // What the stopped server kept.
    Corvel::Server::StateRows Stored() {
        server_->Stop();
        return Corvel::Server::GameStore(serverData_.Path() / "server.sqlite3").Load();
    }
    static std::map<std::string, int> IntAttributes(const Corvel::Server::StateRows& rows, std::int64_t user) {
        std::map<std::string, int> out;
        for (const auto& a : rows.attributes) {
            if (a.userId != user) continue;
            const auto handle = msgpack::unpack(reinterpret_cast<const char*>(a.value.data()), a.value.size());
            if (handle.get().type == msgpack::type::POSITIVE_INTEGER) out[a.key] = handle.get().as<int>();
        }
        return out;
    }

    TempFolder serverData_, gameData_;
    std::unique_ptr<LocalServerProcess> server_;
    LocalServerProcess::PortSet ports_;
    int servers_ = 0, runs_ = 0;
};

}  // namespace Corvel::Testing
