// The game program as a real process: corvel-game --headless plays scripts against the local
// server, itself a real process on free ports with a data folder of the test's; and the launcher
// that starts that server beside the game. What the server kept is read from its store once it
// has stopped.

#include "apps/game/LocalServerLauncher.h"
#include "platform/engine/TempFolder.h"
#include "platform/runtime/EngineLog.h"
#include "server/GameStore.h"
#include "tests/LocalServerProcess.h"

#include <msgpack.hpp>
#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <thread>

namespace {

using Corvel::TempFolder;
using Corvel::Testing::LocalServerProcess;

// Bounds of the waits for the processes (they run under the sanitizers on a shared machine).
constexpr std::chrono::seconds RUN_LIMIT{100};
constexpr std::chrono::seconds OUTPUT_LIMIT{60};

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::size_t CountLines(const std::string& text, const std::string& line) {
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

class GameProgramTest : public ::testing::Test {
protected:
    GameProgramTest() {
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

TEST_F(GameProgramTest, ASecondStartContinuesAtLevelTwoWithTheCoinsItHad) {
    StartServerOnFreePorts();
    PlayScript("wait-for object Menu\nwait-for log Logged in to BrivoServer\n" + PLAY_LEVEL_ONE + "quit\n");
    const std::int64_t player = PlayerId();
    ASSERT_GT(player, 0);

    // The level's title and the wallet's counter show what the first run left; the terms come
    // first on any level past the first.
    PlayScript(R"(wait-for object Menu
wait-for log Logged in to BrivoServer
expect-label Count 1
press Play
wait-for popup PolicyPopup
press Accept
tap-diff 0
expect-label Title Level 2
quit
)");

    const auto rows = Stored();
    EXPECT_EQ(rows.accounts.size(), 1u) << "the second start logged in to the same account";
    const auto attributes = IntAttributes(rows, player);
    EXPECT_EQ(attributes.count("currentLevel") ? attributes.at("currentLevel") : 0, 2);
    EXPECT_EQ(attributes.count("trueLevel") ? attributes.at("trueLevel") : 0, 2);
    EXPECT_EQ(attributes.count("money") ? attributes.at("money") : 0, 1);
}

TEST_F(GameProgramTest, TheGameCarriesOnWhenTheServerStopsAndStartsAgain) {
    StartServerOnFreePorts();
    ports_ = server_->Ports();
    auto game = StartGame("wait-for object Menu\n"
                          "wait-for log Logged in to BrivoServer\n"
                          "wait-for log Reconnect\n"
                          "wait-for log Reconnect\n"
                          "wait-for log Logged in to BrivoServer\n" +
                          PLAY_LEVEL_ONE + "quit\n");
    ASSERT_TRUE(game->WaitForOutput([](const std::string& out) { return out.find("Logged in to BrivoServer") != std::string::npos; }))
        << game->Output();

    // Away: every failed connection is followed by a new start 3 s later, again and again.
    EXPECT_EQ(server_->Stop(), 0);
    ASSERT_TRUE(game->WaitForOutput([](const std::string& out) { return CountLines(out, "[Error] Reconnect") >= 3; }))
        << game->Output();

    RestartServer();
    ASSERT_EQ(game->Wait(), 0) << game->Output();
    const std::string out = game->Output();
    EXPECT_EQ(CountLines(out, "[Log] Logged in to BrivoServer"), 2u);
    EXPECT_GE(CountLines(out, "[Error] OnConnectionFailed"), 3u);

    const std::int64_t player = PlayerId();
    const auto rows = Stored();
    EXPECT_EQ(rows.accounts.size(), 1u) << "the game came back to its account";
    const auto attributes = IntAttributes(rows, player);
    EXPECT_EQ(attributes.count("trueLevel") ? attributes.at("trueLevel") : 0, 2);
    EXPECT_EQ(attributes.count("money") ? attributes.at("money") : 0, 1);
}

TEST_F(GameProgramTest, ABadScriptOrAFailedStepEndsTheProgramWithItsLine) {
    const struct {
        std::string script;
        int code;
        std::string message;
    } cases[] = {
        {"wait-for object Menu\njump 3\n", 2, "line 2: unknown command \"jump\""},
        {"frames 2\ntap-diff x\n", 2, "line 2: tap-diff needs one zone index from 0 to 1000"},
        {"wait-for object Menu\nexpect-label NoSuchLabel 1\nquit\n", 1, "line 2: no label object \"NoSuchLabel\""},
    };
    // No server: the game starts and plays without one.
    for (const auto& c : cases) {
        auto game = StartGame(c.script);
        EXPECT_EQ(game->Wait(), c.code) << c.script;
        EXPECT_NE(game->Output().find(c.message), std::string::npos) << game->Output();
    }
}

TEST_F(GameProgramTest, TheWindowStartsTheLocalServerAndStopsItWhenItQuits) {
    const LocalServerLauncher::Address defaults{"127.0.0.1", 47780};
    if (LocalServerLauncher::Listening(defaults)) GTEST_SKIP() << "a server listens on the default port already";
    // The server's own default data folder, under a data home of the test's, its content ready.
    const auto dataHome = gameData_.Path() / "share";
    std::filesystem::create_directories(dataHome / LocalServerLauncher::DATA_FOLDER_NAME);
    std::filesystem::create_directory_symlink(CORVEL_LOCAL_SERVER_CONTENT,
                                              dataHome / LocalServerLauncher::DATA_FOLDER_NAME / "content");
    GameProcess game({"-a", CORVEL_GAME, "--close-after-frames", "900"},
                     {{"XDG_DATA_HOME", dataHome.string()},
                      {"CORVEL_DATA_DIR", (gameData_.Path() / "data").string()},
                      {"CORVEL_REMOTE_CONFIG_FILE", ""},
                      {"LSAN_OPTIONS", std::string("suppressions=") + CORVEL_SOURCE_DIR + "/apps/lsan-window.supp"}},
                     gameData_.Path() / "window.log", {CORVEL_XVFB_RUN});
    ASSERT_TRUE(game.WaitForOutput([](const std::string& out) { return out.find("the local server listens") != std::string::npos; }))
        << game.Output();
    EXPECT_TRUE(LocalServerLauncher::Listening(defaults));
    ASSERT_EQ(game.Wait(), 0) << game.Output();
    const std::string out = game.Output();
    EXPECT_NE(out.find("[corvel-game] quit, window closed"), std::string::npos) << out;
    EXPECT_NE(out.find("[LocalServerLauncher] the local server stopped"), std::string::npos) << out;
    EXPECT_FALSE(LocalServerLauncher::Listening(defaults)) << "nothing is left running";
    // The game fetched its configuration from the server it started.
    EXPECT_NE(out.find("[RemoteConfig] fetch " + (dataHome / LocalServerLauncher::DATA_FOLDER_NAME / "remote_config.json").string()),
              std::string::npos);
}

// ---- the launcher

class LocalServerLauncherTest : public ::testing::Test {
protected:
    LocalServerLauncherTest() {
        std::filesystem::create_directory_symlink(CORVEL_LOCAL_SERVER_CONTENT, data_.Path() / "content");
    }
    void Start() {
        std::string error;
        ASSERT_TRUE(launcher_.Start(CORVEL_LOCAL_SERVER, LocalServerProcess::FreePorts(data_.Path()), error)) << error;
        const auto ports = launcher_.WaitForPorts(LocalServerProcess::START_LIMIT);
        ASSERT_TRUE(ports);
        ports_ = *ports;
    }

    Corvel::LogCapture log_;
    TempFolder data_;
    LocalServerLauncher launcher_;
    LocalServerLauncher::PortSet ports_;
};

TEST_F(LocalServerLauncherTest, TheServerStartsWithItsPortsAndStopsWithTheLauncher) {
    Start();
    const pid_t pid = launcher_.Pid();
    EXPECT_TRUE(LocalServerLauncher::Listening({"127.0.0.1", ports_.ws}));
    EXPECT_TRUE(LocalServerLauncher::Listening({"localhost", ports_.http}));
    EXPECT_TRUE(log_.Contains("the local server listens: WebSocket " + std::to_string(ports_.ws)));

    launcher_.Stop();
    EXPECT_FALSE(launcher_.Running());
    EXPECT_EQ(::kill(pid, 0), -1) << "no process is left";
    EXPECT_FALSE(LocalServerLauncher::Listening({"127.0.0.1", ports_.ws}));
    EXPECT_TRUE(log_.Contains("[LocalServerLauncher] the local server stopped"));
    EXPECT_FALSE(log_.Contains("ended:"));
}

TEST_F(LocalServerLauncherTest, AnEndNobodyAskedForIsLoggedAsAnError) {
    Start();
    ::kill(launcher_.Pid(), SIGKILL);
    // Waits for the process's end itself, not for a time.
    while (launcher_.Running()) {
        launcher_.Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto lines = log_.Lines();
    const bool logged = std::any_of(lines.begin(), lines.end(), [](const Corvel::LogCapture::Line& l) {
        return l.level == Corvel::LogLevel::Error && l.text.find("ended: signal 9") != std::string::npos;
    });
    EXPECT_TRUE(logged) << log_.All();
    launcher_.Stop();  // nothing left to stop
}

TEST(LocalServerLauncherRuleTest, TheLocalServerStartsOnlyWhenNoneIsConfiguredOrRunning) {
    using D = LocalServerLauncher::Decision;
    const LocalServerLauncher::Address local{"127.0.0.1", 47780}, remote{"game.example.com", 443};
    const struct {
        bool byEnvironment;
        std::optional<LocalServerLauncher::Address> address;
        bool listening;
        D decision;
    } cases[] = {
        {true, local, false, D::UseConfigured},   {true, std::nullopt, false, D::UseConfigured},
        {false, remote, false, D::UseConfigured}, {false, local, true, D::UseRunning},
        {false, local, false, D::Start},          {false, std::nullopt, false, D::Start},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LocalServerLauncher::Decide(c.byEnvironment, c.address, c.listening), c.decision)
            << c.byEnvironment << " " << (c.address ? c.address->host : "-") << " " << c.listening;
}

TEST(LocalServerLauncherRuleTest, TheAddressComesFromTheConfigurationsFirstServer) {
    auto config = [](const std::string& brivo) { return nlohmann::json({{"brivo_config", brivo}}).dump(); };
    const struct {
        std::string text;
        std::optional<std::string> host;
        std::uint16_t port;
    } cases[] = {
        {config(R"({"server_urls":["ws://127.0.0.1:47780/","ws://other:1/"]})"), "127.0.0.1", 47780},
        {config(R"({"server_urls":["wss://game.example.com/socket"]})"), "game.example.com", 443},
        {config(R"({"server_urls":["ws://localhost"]})"), "localhost", 80},
        {config(R"({"server_urls":["ws://127.0.0.1:99999/"]})"), std::nullopt, 0},
        {config(R"({"server_urls":["127.0.0.1:47780"]})"), std::nullopt, 0},
        {config(R"({"server_urls":[]})"), std::nullopt, 0},
        {config("not json"), std::nullopt, 0},
        {R"({"brivo_config": 3})", std::nullopt, 0},
        {"", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        const auto address = LocalServerLauncher::ConfiguredAddress(c.text);
        ASSERT_EQ(address.has_value(), c.host.has_value()) << c.text;
        if (!address) continue;
        EXPECT_EQ(address->host, *c.host);
        EXPECT_EQ(address->port, c.port);
    }
}

TEST(LocalServerLauncherRuleTest, AConfiguredServerIsLeftAlone) {
    Corvel::LogCapture log;
    ::setenv("CORVEL_REMOTE_CONFIG_FILE", "/elsewhere/remote_config.json", 1);
    LocalServerLauncher launcher;
    std::string error;
    EXPECT_TRUE(launcher.StartIfNeeded(CORVEL_GAME, error)) << error;
    EXPECT_FALSE(launcher.Running());
    EXPECT_STREQ(std::getenv("CORVEL_REMOTE_CONFIG_FILE"), "/elsewhere/remote_config.json");
    EXPECT_TRUE(log.Contains("a server is configured: not starting the local one"));
}

}  // namespace
