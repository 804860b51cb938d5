// The game program playing against the local server program, both real processes, while the
// server is killed with SIGKILL in the middle of a level and started again on the same data folder
// and ports: the level goes on, the game comes back to the server by itself, and the server then
// holds every coin and level the game earned, before and while it was gone; a second start of the
// game continues there.

#include "tests/GameProgramProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Corvel::Testing::CountLines;
using Corvel::Testing::GameProgramFixture;
using Corvel::Testing::PLAY_LEVEL_ONE;

class FaultsGameServerKillTest : public GameProgramFixture {
protected:
    static int Attribute(const std::map<std::string, int>& attributes, const std::string& key) {
        return attributes.count(key) ? attributes.at(key) : 0;
    }
};

TEST_F(FaultsGameServerKillTest, TheLevelGoesOnAndNothingEarnedIsLost) {
    StartServerOnFreePorts();
    ports_ = server_->Ports();
    // Level 1 with its coin while the server is there; level 2 begun, the server killed at its
    // start (the test watches for it), two zones found once the game knows, the rest found, the
    // level won and its coin taken while the server is still gone; then both reach the server.
    auto game = StartGame("wait-for object Menu\n"
                          "wait-for log Logged in to BrivoServer\n" +
                          PLAY_LEVEL_ONE +
                          "wait-for popup PolicyPopup\n"
                          "press Accept\n"
                          "tap-diff 0\n"
                          "wait-for log Reconnect\n"
                          "tap-diff 1\n"
                          "tap-diff 2\n"
                          "tap-diff 3\n"
                          "tap-diff 4\n"
                          "tap-diff 5\n"
                          "tap-diff 6\n"
                          "wait-for popup WinPopup\n"
                          "press CoinForAd\n"
                          "wait-for log Logged in to BrivoServer\n"
                          "wait-for log attr.set ok {\"key\":\"trueLevel\",\"val\":3}\n"
                          "wait-for log attr.set ok {\"key\":\"money\",\"val\":2}\n"
                          "quit\n");
    ASSERT_TRUE(game->WaitForOutput([](const std::string& out) { return out.find("StartLevel 2") != std::string::npos; }))
        << game->Output();
    server_->Kill();

    // The coin of level 2 is earned with no server: its request waits for the next login.
    ASSERT_TRUE(game->WaitForOutput([](const std::string& out) {
        return out.find("Waiting for login - attr.set - {\"key\":\"money\",\"val\":2}") != std::string::npos;
    })) << game->Output();
    RestartServer();
    ASSERT_EQ(game->Wait(), 0) << game->Output();
    EXPECT_EQ(CountLines(game->Output(), "[Log] Logged in to BrivoServer"), 2u);

    // The next start shows the coins (once the counter has counted up to them, half a second of
    // game time) and the level the first run ended with (the terms were accepted in it), from the
    // server it logs in to again.
    PlayScript(R"(wait-for object Menu
wait-for log Logged in to BrivoServer
seconds 1
expect-label Count 2
press Play
tap-diff 0
expect-label Title Level 3
quit
)");

    const std::int64_t player = PlayerId();
    ASSERT_GT(player, 0);
    const auto rows = Stored();
    EXPECT_EQ(rows.accounts.size(), 1u) << "the game came back to its account";
    const auto attributes = IntAttributes(rows, player);
    EXPECT_EQ(Attribute(attributes, "trueLevel"), 3);
    EXPECT_EQ(Attribute(attributes, "currentLevel"), 3);
    EXPECT_EQ(Attribute(attributes, "money"), 2);
}

}  // namespace
