/*
 * Checks the command line parser through its public Parse: the defaults, both ways of giving a
 * value, and the refusals. The tests pass the two folder variables as arguments, so the
 * environment of the machine they run on does not matter.
 */
#include "server/ServerOptions.h"

#include <gtest/gtest.h>

namespace Corvel::Server {
namespace {

TEST(ServerOptionsTest, DefaultsAreTheGamesAddressesAndTheUsersDataFolder) {
    const ServerOptions o = ServerOptions::Parse({}, nullptr, "/home/ann");
    EXPECT_TRUE(o.error.empty());
    EXPECT_EQ(o.wsPort, 47780);
    EXPECT_EQ(o.udpPort, 47781);
    EXPECT_EQ(o.httpPort, 47782);
    EXPECT_EQ(o.udpLoss, 0);
    EXPECT_EQ(o.rivals, 200);
    EXPECT_FALSE(o.help);
    EXPECT_EQ(o.dataDir, "/home/ann/.local/share/corvel-local-server");
    // An absolute XDG folder wins over the home folder; the relative one below is passed over.
    EXPECT_EQ(ServerOptions::Parse({}, "/xdg", "/home/ann").dataDir, "/xdg/corvel-local-server");
    EXPECT_EQ(ServerOptions::Parse({}, "relative", "/home/ann").dataDir, "/home/ann/.local/share/corvel-local-server");
}

TEST(ServerOptionsTest, ReadsEveryFlagInBothForms) {
    // Mixes the two forms in one line, which also shows that a value taken from the next word does
    // not upset the flag after it. Port 0 and 0 rivals are valid values, not errors.
    const ServerOptions o = ServerOptions::Parse(
        {"--ws-port", "0", "--udp-port=0", "--http-port", "8080", "--data-dir=/tmp/d", "--udp-loss", "0.25", "--rivals=0"}, nullptr,
        "/home/ann");
    EXPECT_TRUE(o.error.empty()) << o.error;
    EXPECT_EQ(o.wsPort, 0);
    EXPECT_EQ(o.udpPort, 0);
    EXPECT_EQ(o.httpPort, 8080);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_DOUBLE_EQ(o.udpLoss, 0.25);
    EXPECT_EQ(o.rivals, 0);
    EXPECT_TRUE(ServerOptions::Parse({"--help"}, nullptr, "/h").help);
}

TEST(ServerOptionsTest, RefusesWhatItCannotRead) {
    struct Case {
        std::vector<std::string> arguments;
        const char* says;
    };
    // The numbers sit just outside the limits where there is one: 65536 for a port, 1001 for the
    // rivals.
    const Case cases[] = {
        {{"--ws-port", "65536"}, "--ws-port takes a port"},
        {{"--udp-port", "-1"}, "--udp-port takes a port"},
        {{"--http-port", "80x"}, "--http-port takes a port"},
        {{"--ws-port"}, "--ws-port needs a value"},
        {{"--udp-loss", "1.5"}, "--udp-loss takes a share"},
        {{"--udp-loss", "nan"}, "--udp-loss takes a share"},
        {{"--data-dir="}, "--data-dir needs a folder"},
        {{"--rivals", "1001"}, "--rivals takes a count"},
        {{"--rivals", "-3"}, "--rivals takes a count"},
        {{"--verbose"}, "unknown argument: --verbose"},
        {{"serve"}, "unknown argument: serve"},
    };
    for (const auto& c : cases) {
        const ServerOptions o = ServerOptions::Parse(c.arguments, nullptr, "/h");
        // Looks for a part of the message, so its ending may change. The first argument labels a
        // failure, so a case needs at least one.
        EXPECT_NE(o.error.find(c.says), std::string::npos) << c.arguments[0] << ": " << o.error;
    }
}

}  // namespace
}  // namespace Corvel::Server
