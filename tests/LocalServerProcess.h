#pragma once
// The local server program as a real process for tests: started with chosen arguments (ports 0
// and a data folder of the test's), its one JSON line of ports read from its standard output,
// ended by a signal. Its standard error stays the test's, so its log shows with a failure, unless
// the test asks for it in a file.

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace Corvel::Testing {

class LocalServerProcess {
public:
    struct PortSet {
        std::uint16_t ws = 0;
        std::uint16_t udp = 0;
        std::uint16_t http = 0;
    };
    // The first start generates the level content, which takes a while under the sanitizers.
    static constexpr std::chrono::seconds START_LIMIT{90};

    static std::string Binary() { return CORVEL_LOCAL_SERVER; }
    // "--ws-port 0 --udp-port 0 --http-port 0 --data-dir <dataDir>" and `extra`.
    static std::vector<std::string> FreePorts(const std::filesystem::path& dataDir, std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"--ws-port", "0", "--udp-port", "0", "--http-port", "0", "--data-dir",
                                         dataDir.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    }

    // Starts the program; Ports() is there once WaitStarted() read its line.
    explicit LocalServerProcess(const std::vector<std::string>& args, const std::filesystem::path& stderrFile = {}) {
        int out[2];
        if (::pipe(out) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, out[1]);
        if (!stderrFile.empty()) {
            posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0644);
        }
        std::vector<std::string> words = {Binary()};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        stdout_ = out[0];
        if (rc != 0) {
            ADD_FAILURE() << "cannot start " << argv[0];
            pid_ = -1;
        }
    }
    ~LocalServerProcess() {
        if (pid_ > 0) Kill();
        if (stdout_ >= 0) ::close(stdout_);
    }
    LocalServerProcess(const LocalServerProcess&) = delete;
    LocalServerProcess& operator=(const LocalServerProcess&) = delete;

    // Reads standard output up to the first line (or its end); false when none came in time or
    // it named no ports.
    bool WaitStarted(std::chrono::milliseconds limit = START_LIMIT) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (line_.find('\n') == std::string::npos) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{stdout_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[512];
            const auto n = ::read(stdout_, buffer, sizeof buffer);
            if (n <= 0) break;  // the program ended
            line_.append(buffer, static_cast<std::size_t>(n));
        }
        const auto json = nlohmann::json::parse(line_.substr(0, line_.find('\n')), nullptr, false);
        if (!json.is_object()) return false;
        ports_.ws = json.value("ws_port", 0);
        ports_.udp = json.value("udp_port", 0);
        ports_.http = json.value("http_port", 0);
        return ports_.ws && ports_.udp && ports_.http;
    }
    const PortSet& Ports() const { return ports_; }
    // What standard output held up to and with the first line.
    const std::string& Output() const { return line_; }

    // Sends the signal and waits for the end; the exit status, or 128 + the signal that ended it.
    int Stop(int signal = SIGTERM) {
        if (pid_ <= 0) return -1;
        ::kill(pid_, signal);
        return Wait();
    }
    void Kill() { Stop(SIGKILL); }
    // Waits for the program to end by itself.
    int Wait() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
    int stdout_ = -1;
    std::string line_;
    PortSet ports_;
};

}  // namespace Corvel::Testing
