// The game program as a real process: corvel-game --headless plays scripts against the local
// server, itself a real process on free ports with a data folder of the test's; and the launcher
// that starts that server beside the game. What the server kept is read from its store once it
// has stopped.

#include "apps/game/LocalServerLauncher.h"
#include "platform/runtime/EngineLog.h"
#include "tests/GameProgramProcess.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <csignal>
#include <map>
#include <thread>

namespace {

using Corvel::TempFolder;
using Corvel::Testing::CountLines;
using Corvel::Testing::GameProcess;
using Corvel::Testing::GameProgramFixture;
using Corvel::Testing::LocalServerProcess;
using Corvel::Testing::PLAY_LEVEL_ONE;

// Adds nothing to the fixture, but gives these tests a suite name of their own. Each test gets a
// fresh fixture, so its two temporary folders, its server and its run numbers are not shared with
// another test.
class GameProgramTest : public GameProgramFixture {};

// Both runs use the same game data folder, so the second process finds the player id that the
// first one wrote to preferences.json. The server is not restarted between them.
TEST_F(GameProgramTest, ASecondStartContinuesAtLevelTwoWithTheCoinsItHad) {
    StartServerOnFreePorts();
    PlayScript("wait-for object Menu\nwait-for log Logged in to BrivoServer\n" + PLAY_LEVEL_ONE + "quit\n");
    // PlayerId gives 0 when no id was stored, so this stops the test before the rows are searched
    // for a user who does not exist.
    const std::int64_t player = PlayerId();
    ASSERT_GT(player, 0);

    // The level's title and the wallet's counter show what the first run left (the counter
    // counts up to it in half a second of game time); the terms come first on any level past
    // the first.
    PlayScript(R"(wait-for object Menu
wait-for log Logged in to BrivoServer
seconds 1
expect-label Count 1
press Play
wait-for popup PolicyPopup
press Accept
tap-diff 0
expect-label Title Level 2
quit
)");

    // Stored stops the server before it opens the database, so this must come after the last
    // script that needs a connection.
    const auto rows = Stored();
    EXPECT_EQ(rows.accounts.size(), 1u) << "the second start logged in to the same account";
    const auto attributes = IntAttributes(rows, player);
    // The count check turns a missing attribute into 0, which fails the comparison with a readable
    // value; at alone would throw. IntAttributes also leaves out values that are not non-negative
    // integers.
    EXPECT_EQ(attributes.count("currentLevel") ? attributes.at("currentLevel") : 0, 2);
    EXPECT_EQ(attributes.count("trueLevel") ? attributes.at("trueLevel") : 0, 2);
    EXPECT_EQ(attributes.count("money") ? attributes.at("money") : 0, 1);
}

TEST_F(GameProgramTest, TheGameCarriesOnWhenTheServerStopsAndStartsAgain) {
    StartServerOnFreePorts();
    // RestartServer reads ports_, so they must be saved while the first server object still
    // exists. The running game keeps trying the address it already has, and a server on other
    // ports would not be found.
    ports_ = server_->Ports();
    // StartGame returns while the script is still running, which lets the test stop and restart
    // the server under it. PlayScript would block until the game ended.
    auto game = StartGame("wait-for object Menu\n"
                          "wait-for log Logged in to BrivoServer\n"
                          "wait-for log Reconnect\n"
                          "wait-for log Reconnect\n"
                          "wait-for log Logged in to BrivoServer\n" +
                          PLAY_LEVEL_ONE + "quit\n");
    // The server may only be stopped after this first login; otherwise the game would meet a
    // failed first connection instead of a lost session.
    ASSERT_TRUE(game->WaitForOutput([](const std::string& out) { return out.find("Logged in to BrivoServer") != std::string::npos; }))
        << game->Output();

    // Away: every failed connection is followed by a new start 3 s later, again and again.
    EXPECT_EQ(server_->Stop(), 0);
    // CountLines matches whole lines only, so a longer message that merely contains this text is
    // not counted. Three of them show that the retries repeat before the server comes back.
    ASSERT_TRUE(game->WaitForOutput([](const std::string& out) { return CountLines(out, "[Error] Reconnect") >= 3; }))
        << game->Output();

    RestartServer();
    ASSERT_EQ(game->Wait(), 0) << game->Output();
    const std::string out = game->Output();
    // Exactly two: one login before the outage and one after it. A third would mean that the
    // session was lost again.
    EXPECT_EQ(CountLines(out, "[Log] Logged in to BrivoServer"), 2u);
    // A lower bound, since more attempts may fail while the new server is still starting.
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
        // Wait returns 128 plus the signal number when the process is killed, so a crash, such as
        // 139 for signal 11, cannot pass for 1 or 2.
        EXPECT_EQ(game->Wait(), c.code) << c.script;
        EXPECT_NE(game->Output().find(c.message), std::string::npos) << game->Output();
    }
}

TEST_F(GameProgramTest, TheWindowStartsTheLocalServerAndStopsItWhenItQuits) {
    const LocalServerLauncher::Address defaults{"127.0.0.1", 47780};
    // With another server on this port, the checks below would see that one, and the last check
    // for a closed port would fail.
    if (LocalServerLauncher::Listening(defaults)) GTEST_SKIP() << "a server listens on the default port already";
    // The server's own default data folder, under a data home of the test's, its content ready.
    const auto dataHome = gameData_.Path() / "share";
    std::filesystem::create_directories(dataHome / LocalServerLauncher::DATA_FOLDER_NAME);
    std::filesystem::create_directory_symlink(CORVEL_LOCAL_SERVER_CONTENT,
                                              dataHome / LocalServerLauncher::DATA_FOLDER_NAME / "content");
    // The program is the Xvfb wrapper, and the game is its argument; -a lets it pick a free
    // display number. The empty CORVEL_REMOTE_CONFIG_FILE removes any inherited value, which would
    // otherwise count as a configured server and keep the launcher from starting its own. The
    // window must stay open long enough for the port check below, hence a frame count well above a
    // few.
    GameProcess game({"-a", CORVEL_GAME, "--close-after-frames", "900"},
                     {{"XDG_DATA_HOME", dataHome.string()},
                      {"CORVEL_DATA_DIR", (gameData_.Path() / "data").string()},
                      {"CORVEL_REMOTE_CONFIG_FILE", ""},
                      {"LSAN_OPTIONS", std::string("suppressions=") + CORVEL_SOURCE_DIR + "/apps/lsan-window.supp"}},
                     gameData_.Path() / "window.log", {CORVEL_XVFB_RUN});
    ASSERT_TRUE(game.WaitForOutput([](const std::string& out) { return out.find("the local server listens") != std::string::npos; }))
        << game.Output();
    // Checked before Wait, because the server is expected to go down together with the game.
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
    // Returns void because the ASSERT macros leave the function with a plain return. The ports are
    // taken from what the launcher reports once the server is up.
    void Start() {
        std::string error;
        ASSERT_TRUE(launcher_.Start(CORVEL_LOCAL_SERVER, LocalServerProcess::FreePorts(data_.Path()), error)) << error;
        const auto ports = launcher_.WaitForPorts(LocalServerProcess::START_LIMIT);
        ASSERT_TRUE(ports);
        ports_ = *ports;
    }

    // Members are destroyed in reverse order, so the launcher goes before the data folder its
    // server uses and before the log capture.
    Corvel::LogCapture log_;
    TempFolder data_;
    LocalServerLauncher launcher_;
    LocalServerLauncher::PortSet ports_;
};

TEST_F(LocalServerLauncherTest, TheServerStartsWithItsPortsAndStopsWithTheLauncher) {
    Start();
    // Kept before Stop, since the check for a leftover process needs the old id.
    const pid_t pid = launcher_.Pid();
    EXPECT_TRUE(LocalServerLauncher::Listening({"127.0.0.1", ports_.ws}));
    EXPECT_TRUE(LocalServerLauncher::Listening({"localhost", ports_.http}));
    EXPECT_TRUE(log_.Contains("the local server listens: WebSocket " + std::to_string(ports_.ws)));

    launcher_.Stop();
    EXPECT_FALSE(launcher_.Running());
    // Signal 0 delivers nothing and only asks whether the process exists. A child that had ended
    // but was not yet waited for would still be found, so -1 also shows that it was reaped.
    EXPECT_EQ(::kill(pid, 0), -1) << "no process is left";
    EXPECT_FALSE(LocalServerLauncher::Listening({"127.0.0.1", ports_.ws}));
    EXPECT_TRUE(log_.Contains("[LocalServerLauncher] the local server stopped"));
    // "ended:" is the wording for an unexpected end, as in the next test; a requested stop must
    // not produce it.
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
    // Level and text are checked on the same line, so an unrelated error cannot satisfy the test.
    // Signal 9 is the SIGKILL sent above.
    const bool logged = std::any_of(lines.begin(), lines.end(), [](const Corvel::LogCapture::Line& l) {
        return l.level == Corvel::LogLevel::Error && l.text.find("ended: signal 9") != std::string::npos;
    });
    EXPECT_TRUE(logged) << log_.All();
    launcher_.Stop();  // nothing left to stop
}

// The cases fix the precedence: a configuration from the environment wins even without an address,
// then a remote address is used as it is. A local address leads to UseRunning if something listens
// there and to Start if not, and no address at all also leads to Start.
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
    // The value of brivo_config is itself JSON text inside a string, so it is parsed twice. "not
    // json" therefore breaks only the inner parse, while the case with the number 3 skips this
    // helper to put a non-string there.
    auto config = [](const std::string& brivo) { return nlohmann::json({{"brivo_config", brivo}}).dump(); };
    // An empty host means that no address is expected, and port is then not compared. Without a
    // port in the URL the scheme decides: 443 for wss, 80 for ws. 99999 does not fit in 16 bits,
    // and an address without a scheme gives nothing.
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
        // Comparing presence first makes both dereferences below valid, and the failure names the
        // text that caused it.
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
    // True although nothing was started: not needing a local server counts as success, and Running
    // tells the two outcomes apart.
    EXPECT_TRUE(launcher.StartIfNeeded(CORVEL_GAME, error)) << error;
    EXPECT_FALSE(launcher.Running());
    EXPECT_STREQ(std::getenv("CORVEL_REMOTE_CONFIG_FILE"), "/elsewhere/remote_config.json");
    EXPECT_TRUE(log.Contains("a server is configured: not starting the local one"));
}

}  // namespace
