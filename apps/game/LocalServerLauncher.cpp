/*
 * Decides whether the game needs a server of its own and, if so, runs one as a child process.
 * StartIfNeeded weighs an environment variable, the address in the default configuration file and
 * a trial connection, then leaves the launch to Start. Start forks the program and sets a reader
 * thread on its standard output, which turns the first line into port numbers and publishes them
 * under the mutex for Ports and WaitForPorts. Poll and Stop both finish in Reap, which joins the
 * thread and closes the pipe, so that another Start can follow.
 */
#include "apps/game/LocalServerLauncher.h"

#include "platform/runtime/EngineLog.h"
#include "platform/sdk/FileRemoteConfig.h"

#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using Corvel::EngineLog;

namespace {

constexpr const char* TAG = "[LocalServerLauncher] ";

std::string ReadFile(const std::filesystem::path& file) {
    // A file that cannot be opened reads as an empty string, which later fails to parse as JSON
    // and so counts as no address.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Takes the raw status from waitpid, not an exit code: on Linux a raw 256 reads as "exit status
// 1", and a raw 15 as signal 15.
std::string EndText(int status) {
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) return std::string("signal ") + std::to_string(WTERMSIG(status)) + " (" +
                                    strsignal(WTERMSIG(status)) + ")";
    return "status " + std::to_string(status);
}

}  // namespace

LocalServerLauncher::~LocalServerLauncher() { Stop(); }

// The value of brivo_config is itself a string of JSON, hence the second parse. Parsing runs with
// exceptions off: broken text gives a value that is not an object and ends in nullopt like a
// missing key. Only the first URL is looked at.
std::optional<LocalServerLauncher::Address> LocalServerLauncher::ConfiguredAddress(const std::string& remoteConfigText) {
    const auto config = nlohmann::json::parse(remoteConfigText, nullptr, false);
    if (!config.is_object()) return std::nullopt;
    const auto value = config.find("brivo_config");
    if (value == config.end() || !value->is_string()) return std::nullopt;
    const auto brivo = nlohmann::json::parse(value->get<std::string>(), nullptr, false);
    if (!brivo.is_object()) return std::nullopt;
    const auto urls = brivo.find("server_urls");
    if (urls == brivo.end() || !urls->is_array() || urls->empty() || !(*urls)[0].is_string()) return std::nullopt;
    // ws://host:port/path
    std::string url = (*urls)[0].get<std::string>();
    const auto scheme = url.find("://");
    if (scheme == std::string::npos) return std::nullopt;
    const bool secure = url.compare(0, scheme, "wss") == 0;
    url = url.substr(scheme + 3);
    url = url.substr(0, url.find('/'));
    Address address;
    // The scheme's usual port stands unless the URL names one.
    address.port = secure ? 443 : 80;
    const auto colon = url.rfind(':');
    if (colon != std::string::npos && url.find(']') == std::string::npos) {
        const std::string port = url.substr(colon + 1);
        char* end = nullptr;
        const long n = std::strtol(port.c_str(), &end, 10);
        // The whole text after the colon has to be a number from 1 to 65535: "8080" passes, while
        // "", "80x", "0" and "70000" make the address invalid instead of falling back to the
        // default port.
        if (port.empty() || *end != '\0' || n <= 0 || n > 65535) return std::nullopt;
        address.port = static_cast<std::uint16_t>(n);
        url.resize(colon);
    }
    if (url.empty()) return std::nullopt;
    address.host = url;
    return address;
}

bool LocalServerLauncher::IsLoopback(const std::string& host) {
    return host == "localhost" || host == "::1" || host == "[::1]" || host.rfind("127.", 0) == 0;
}

// Tries the resolved addresses in turn until one accepts, since a name such as localhost can stand
// for an IPv6 and an IPv4 address with a server on just one of them. The sockets do not block, so
// a silent address costs at most CONNECT_CHECK_TIMEOUT.
bool LocalServerLauncher::Listening(const Address& address) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // The brackets belong to URL notation; getaddrinfo wants the bare address.
    const std::string host = address.host == "[::1]" ? "::1" : address.host;
    if (::getaddrinfo(host.c_str(), std::to_string(address.port).c_str(), &hints, &found) != 0) return false;
    bool open = false;
    for (auto* a = found; a && !open; a = a->ai_next) {
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) continue;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) {
            open = true;
        } else if (errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int error = 0;
            socklen_t size = sizeof error;
            // A socket turns writable when its connection succeeds and also when it is refused;
            // SO_ERROR tells the two apart, with 0 for success.
            open = ::poll(&p, 1, static_cast<int>(CONNECT_CHECK_TIMEOUT.count())) == 1 &&
                   ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return open;
}

// Works on its arguments alone, without touching network or environment. The environment wins,
// then any address off this machine; a loopback address leaves the choice to the listening flag,
// and no address with nothing listening means Start.
LocalServerLauncher::Decision LocalServerLauncher::Decide(bool configuredByEnvironment,
                                                          const std::optional<Address>& address, bool listening) {
    if (configuredByEnvironment) return Decision::UseConfigured;
    if (address && !IsLoopback(address->host)) return Decision::UseConfigured;
    return listening ? Decision::UseRunning : Decision::Start;
}

std::filesystem::path LocalServerLauncher::DefaultDataDir() {
    // The same folder the server takes when started by hand, so both share one store and one
    // generated content tree.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / DATA_FOLDER_NAME;
    // An empty variable counts as unset; without a usable HOME the path starts at the working
    // directory.
    const char* home = std::getenv("HOME");
    return std::filesystem::path(home && *home ? home : ".") / ".local" / "share" / DATA_FOLDER_NAME;
}

// True means the game can go on, even if nothing was started; false comes only from a failed
// launch, with the reason in error.
bool LocalServerLauncher::StartIfNeeded(const std::filesystem::path& programPath, std::string& error) {
    const char* configured = std::getenv(Corvel::Sdk::FileRemoteConfig::FILE_VARIABLE);
    const bool byEnvironment = configured && *configured;
    std::optional<Address> address;
    bool listening = false;
    if (!byEnvironment) {
        address = ConfiguredAddress(ReadFile(Corvel::Sdk::FileRemoteConfig::DefaultFile()));
        // Only a loopback address is tried, so a configured remote host costs no connection at
        // startup.
        if (address && IsLoopback(address->host)) listening = Listening(*address);
    }
    switch (Decide(byEnvironment, address, listening)) {
    case Decision::UseConfigured:
        EngineLog::Log(std::string(TAG) + "a server is configured: not starting the local one");
        return true;
    case Decision::UseRunning:
        // The listening flag is set only after an address was found, so address holds a value in
        // this case.
        EngineLog::Log(std::string(TAG) + "a server listens at " + address->host + ":" + std::to_string(address->port) +
                       ": not starting another");
        return true;
    case Decision::Start:
        break;
    }
    const auto binary = programPath.parent_path() / BINARY_NAME;
    const auto dataDir = DefaultDataDir();
    const auto config = dataDir / REMOTE_CONFIG_FILE;
    // The server writes the configuration of its ports once it listens; a copy from an earlier
    // run could name other ports.
    std::error_code ec;
    std::filesystem::remove(config, ec);
    // The variable is set only after a successful start; set earlier, a failure would leave this
    // process pointing at a file that was just removed.
    if (!Start(binary, {"--data-dir", dataDir.string()}, error)) return false;
    ::setenv(Corvel::Sdk::FileRemoteConfig::FILE_VARIABLE, config.c_str(), 1);
    // With the variable now set in this process, a second call ends in UseConfigured.
    return true;
}

// Linux ties the parent-death signal used below to the thread that forks, so this has to be called
// from a thread that lives as long as the server is wanted.
bool LocalServerLauncher::Start(const std::filesystem::path& binary, const std::vector<std::string>& arguments,
                                std::string& error) {
    // A second start would lose the first child's pid, and assigning to a std::thread that is
    // still joinable terminates the program.
    if (Running()) {
        error = "the local server runs already";
        return false;
    }
    // Checked before the fork because a failed exec happens in the child, where it would show only
    // later as exit status 127.
    if (::access(binary.c_str(), X_OK) != 0) {
        error = "no local server program at " + binary.string();
        return false;
    }
    int out[2];
    // Both ends close on exec, but the copy that dup2 makes on standard output does not inherit
    // that flag, so the server keeps exactly that one.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        error = std::string("no pipe: ") + std::strerror(errno);
        return false;
    }
    std::vector<std::string> words = {binary.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of words, so that vector has to be complete first:
    // growing it later could move them. All this is built before the fork because the child must
    // not allocate.
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    // Read before the fork, so that the child has a value to compare its parent with.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        error = std::string("cannot start the local server: ") + std::strerror(errno);
        ::close(out[0]);
        ::close(out[1]);
        return false;
    }
    if (pid == 0) {
        // Only async-signal-safe calls until exec. The server ends with the program even when the
        // program is killed.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // If the parent ended before prctl took effect, no signal would ever come; the child then
        // has another parent and leaves at once.
        if (::getppid() != parent) ::_exit(127);
        ::dup2(out[1], STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    // The parent's write end is closed by now. Were it still open, the reader would see no end of
    // file when the server dies, and the join in Reap could wait forever.
    pid_ = pid;
    stdout_ = out[0];
    {
        // Cleared before the thread starts, so that WaitForPorts cannot answer with the ports of
        // an earlier run.
        std::lock_guard lock(mutex_);
        ports_.reset();
        lineDone_ = false;
    }
    reader_ = std::thread([this, fd = stdout_] { ReadLine(fd); });
    EngineLog::Log(std::string(TAG) + "started " + binary.string() + " (pid " + std::to_string(pid) + ")");
    return true;
}

// Runs on the reader thread. A line can arrive in several pieces, so they are gathered until a
// newline, the end of the output or an error.
void LocalServerLauncher::ReadLine(int fd) {
    std::string line;
    char buffer[512];
    while (line.find('\n') == std::string::npos) {
        const auto n = ::read(fd, buffer, sizeof buffer);
        // An interrupted read is no end of output and is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    std::optional<PortSet> ports;
    const auto json = nlohmann::json::parse(line.substr(0, line.find('\n')), nullptr, false);
    if (json.is_object()) {
        auto port = [&](const char* key) -> std::uint16_t {
            const auto it = json.find(key);
            // A port that is missing, negative, not a whole number or too large, such as 70000,
            // becomes 0, and a single 0 drops the whole set below.
            return it != json.end() && it->is_number_unsigned() && it->get<unsigned>() <= 65535 ? it->get<std::uint16_t>()
                                                                                              : 0;
        };
        PortSet p{port("ws_port"), port("udp_port"), port("http_port")};
        if (p.ws && p.udp && p.http) ports = p;
    }
    if (ports) {
        EngineLog::Log(std::string(TAG) + "the local server listens: WebSocket " + std::to_string(ports->ws) + ", UDP " +
                       std::to_string(ports->udp) + ", HTTP " + std::to_string(ports->http));
    } else if (!line.empty()) {
        EngineLog::Error(std::string(TAG) + "the local server's first line names no ports: " +
                         line.substr(0, line.find('\n')));
    }
    // The lock is taken only to publish: held during the read, it would block Ports until the
    // server spoke. lineDone_ is set even without ports, so waiters wake at once instead of using
    // up their limit.
    std::lock_guard lock(mutex_);
    ports_ = ports;
    lineDone_ = true;
    changed_.notify_all();
}

std::optional<LocalServerLauncher::PortSet> LocalServerLauncher::Ports() const {
    std::lock_guard lock(mutex_);
    return ports_;
}

std::optional<LocalServerLauncher::PortSet> LocalServerLauncher::WaitForPorts(std::chrono::milliseconds limit) const {
    std::unique_lock lock(mutex_);
    // The flag covers both a line that came before the wait and a wake-up without cause. An empty
    // result can mean a time-out or a first line without ports.
    changed_.wait_for(lock, limit, [&] { return lineDone_; });
    return ports_;
}

// Expects a child already collected by waitpid. Exit status 0 still counts as an error when nobody
// asked for the end, and so does death by signal 15 after Stop: a proper stop means handling
// SIGTERM and exiting with 0.
void LocalServerLauncher::Reap(int status, bool asked) {
    const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!asked || !clean) {
        EngineLog::Error(std::string(TAG) + "the local server (pid " + std::to_string(pid_) + ") ended: " + EndText(status));
    } else {
        EngineLog::Log(std::string(TAG) + "the local server stopped");
    }
    pid_ = -1;
    // The join comes before the close, as the thread may still be reading from this descriptor.
    if (reader_.joinable()) reader_.join();  // the pipe is at its end now
    if (stdout_ >= 0) ::close(stdout_);
    stdout_ = -1;
}

void LocalServerLauncher::Poll() {
    if (!Running()) return;
    int status = 0;
    // WNOHANG returns 0 while the server runs, so this call does not wait; a server that has ended
    // stays a zombie until it is collected here or in Stop.
    if (::waitpid(pid_, &status, WNOHANG) == pid_) Reap(status, false);
}

void LocalServerLauncher::Stop() {
    if (!Running()) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    const auto end = std::chrono::steady_clock::now() + STOP_LIMIT;
    pid_t done = 0;
    // waitpid has no time limit of its own, so it is asked about every 10 ms until the child has
    // ended or STOP_LIMIT has passed.
    while ((done = ::waitpid(pid_, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < end) {
        ::usleep(10000);
    }
    // Zero means the child still runs. SIGKILL cannot be caught or ignored, so the wait that
    // follows it can do without a limit.
    if (done == 0) {
        EngineLog::Error(std::string(TAG) + "the local server did not stop in time: killing it");
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
    }
    Reap(status, true);
}
