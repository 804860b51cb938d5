// The local server program as a real process on free ports with a data folder of the test's own:
// its command line and signals, its HTTP side, separate players, a bounded load of 200 players at
// once that loses nothing across a SIGKILL, and bad input that gets an error or a closed
// connection, never a crash, and leaves the store readable.

#include "server/GameStore.h"
#include "server/GameValue.h"
#include "server/HttpLib.h"
#include "server/HttpSite.h"
#include "server/WebSocketPeer.h"
#include "platform/engine/TempFolder.h"
#include "tests/LocalServerProcess.h"
#include "tests/RawGameClient.h"
#include "tests/RawKcpClient.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <limits>
#include <thread>

namespace Corvel {
namespace {

using Server::GameValue;
using Testing::LocalServerProcess;
using Testing::RawGameClient;
using Testing::RawKcpClient;

// A file that cannot be opened gives an empty string, just as an empty file does, so a missing log
// shows up in the caller as a text that is not found.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// A KCP segment header (little-endian) and `data`; `len` may claim more than there is.
std::vector<std::uint8_t> Segment(std::uint32_t conv, std::uint8_t cmd, std::uint32_t len,
                                  std::vector<std::uint8_t> data = {}) {
    // The header comes to 24 bytes: conv 4, cmd 1, frg 1, wnd 2, then four fields of 4 bytes each.
    // The data follows directly, and its real size is not compared with `len`.
    std::vector<std::uint8_t> out;
    // Appends the low byte first: 0x12345678 goes out as 78 56 34 12.
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    u32(conv);
    out.push_back(cmd);
    out.push_back(0);                   // frg
    // Low byte first again, so this window reads as 0x1000, that is 4096.
    out.push_back(0x00), out.push_back(0x10);  // wnd
    u32(0), u32(0), u32(0), u32(len);  // ts, sn, una, len
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Puts the channel byte in front of a segment, as the UDP side expects it. `bytes` is a copy, so
// the caller's vector stays as it was. On(1, Segment(0, 81, 0)) gives 25 bytes.
std::vector<std::uint8_t> On(std::uint8_t channel, std::vector<std::uint8_t> bytes) {
    bytes.insert(bytes.begin(), channel);
    return bytes;
}

// Unpacks one gzip member in steps of 4096 bytes. Input that is damaged, empty or cut short makes
// inflate return something other than Z_OK before the end of the stream, which ends the loop and
// gives an empty string instead of a partial text.
std::string Gunzip(const std::string& bytes) {
    z_stream zs{};
    // 15 asks for the largest window, and the added 16 makes zlib expect a gzip header and
    // trailer; without it the gzip header would be refused as bad zlib data.
    inflateInit2(&zs, 16 + 15);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    zs.avail_in = static_cast<uInt>(bytes.size());
    std::string out;
    char chunk[4096];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = reinterpret_cast<Bytef*>(chunk);
        zs.avail_out = sizeof chunk;
        rc = inflate(&zs, Z_NO_FLUSH);
        // Takes only what this round produced. It also runs on the round that returns
        // Z_STREAM_END, which usually fills just part of the chunk.
        out.append(chunk, sizeof chunk - zs.avail_out);
    }
    inflateEnd(&zs);
    return rc == Z_STREAM_END ? out : std::string();
}

// Gives each test a data folder and at most one server at a time. `server_` is declared after
// `data_`, so it is destroyed first and the process object never outlives the folder it was
// started on. A test that shares content calls ShareContent before Start, and opens the store
// itself only once the server has ended.
class LocalServerTest : public ::testing::Test {
protected:
    // Links the shared generated content into the folder, so that only the test of the first
    // start pays for generating it.
    void ShareContent() {
        // Throws if "content" already exists in the folder, so it is called once per test, before
        // the first Start. A second Start in the same test finds the link still there.
        std::filesystem::create_directory_symlink(CORVEL_LOCAL_SERVER_CONTENT, data_.Path() / "content");
    }
    void Start(std::vector<std::string> extra = {}) {
        // A second call destroys the earlier process object and starts a new one on the same
        // folder, which is how the restart tests keep their store. The ports are picked anew
        // unless `extra` names them.
        server_.emplace(LocalServerProcess::FreePorts(data_.Path(), std::move(extra)));
        ASSERT_TRUE(server_->WaitStarted()) << server_->Output();
    }
    // The reference points into the current process object and is no longer valid after the next
    // Start. A test that compares ports across a restart has to copy them first.
    const LocalServerProcess::PortSet& Ports() const { return server_->Ports(); }
    httplib::Client Http() const { return httplib::Client("127.0.0.1", Ports().http); }
    std::filesystem::path StoreFile() const { return data_.Path() / "server.sqlite3"; }

    TempFolder data_;
    std::optional<LocalServerProcess> server_;
};

// Neither run gets as far as serving, so WaitStarted must return false in both. The exit codes
// keep the cases apart: 0 for help, 2 for a bad command line, and 1 for a store that cannot be
// used, as the damaged store test expects.
TEST(LocalServerProgramTest, HelpIsExitZeroAndABadLineExitTwo) {
    LocalServerProcess help({"--help"});
    ASSERT_FALSE(help.WaitStarted());
    EXPECT_NE(help.Output().find("usage: corvel-local-server"), std::string::npos) << help.Output();
    EXPECT_EQ(help.Wait(), 0);

    // One case each for a port that is no number, a loss value that is refused, and an option the
    // program does not know.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--ws-port", "http"},
                                                std::vector<std::string>{"--udp-loss", "2"},
                                                std::vector<std::string>{"--nonsense"}}) {
        LocalServerProcess refused(bad);
        EXPECT_FALSE(refused.WaitStarted());
        EXPECT_EQ(refused.Wait(), 2) << bad[0];
    }
}

// Leaves out ShareContent on purpose: the empty data folder makes the server generate its content,
// which the picture list then proves.
TEST_F(LocalServerTest, TheFirstStartGeneratesTheContentNamesItsPortsAndEndsWellOnSigint) {
    Start();
    const auto& ports = Ports();
    EXPECT_NE(ports.ws, ports.udp);
    EXPECT_NE(ports.ws, ports.http);
    // Compares the whole output, so any other line printed by then fails the test as much as a
    // wrong port does.
    EXPECT_EQ(server_->Output(), "{\"ws_port\": " + std::to_string(ports.ws) + ", \"udp_port\": " +
                                     std::to_string(ports.udp) + ", \"http_port\": " + std::to_string(ports.http) +
                                     "}\n");
    const auto images = Http().Get("/vlx/5-9c/images.json");
    ASSERT_TRUE(images);
    // A missing "count" falls back to 0 and fails the comparison instead of throwing.
    EXPECT_EQ(nlohmann::json::parse(images->body).value("count", 0), 200);
    EXPECT_EQ(server_->Stop(SIGINT), 0);
    EXPECT_FALSE(std::filesystem::exists(data_.Path() / "content.partial"));
}

TEST_F(LocalServerTest, EndsWellOnSigtermAndKeepsItsPortsFreeForTheNextStart) {
    ShareContent();
    Start();
    // A copy, since the second Start replaces the object that Ports() refers to.
    const auto first = Ports();
    EXPECT_EQ(server_->Stop(SIGTERM), 0);
    // Asks for the same WebSocket and HTTP ports straight after the stop, so this start succeeds
    // only if the first process has released them.
    Start({"--ws-port", std::to_string(first.ws), "--http-port", std::to_string(first.http)});
    EXPECT_EQ(Ports().ws, first.ws);
    EXPECT_EQ(Ports().http, first.http);
    EXPECT_EQ(server_->Stop(SIGTERM), 0);
}

TEST_F(LocalServerTest, ADamagedStoreStopsTheStartWithAClearErrorAndIsLeftAlone) {
    ShareContent();
    const std::string garbage(8192, 'x');
    // The temporary stream is closed at the end of this statement, so the whole 8192 bytes are in
    // the file before the server opens it.
    std::ofstream(StoreFile(), std::ios::binary) << garbage;
    const auto errors = data_.Path() / "stderr.txt";
    // Start() would fail the test here because it requires a running server, so the process is
    // made directly, with a file for its error text.
    LocalServerProcess refused(LocalServerProcess::FreePorts(data_.Path()), errors);
    EXPECT_FALSE(refused.WaitStarted());
    EXPECT_EQ(refused.Wait(), 1);
    std::ifstream in(errors);
    const std::string said{std::istreambuf_iterator<char>(in), {}};
    EXPECT_NE(said.find("corvel-local-server: store " + StoreFile().string() + ": damaged or not a store"),
              std::string::npos)
        << said;
    std::ifstream stored(StoreFile(), std::ios::binary);
    // Compares byte for byte: the refused start must neither repair, truncate nor replace the
    // file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stored), {}), garbage);
}

TEST_F(LocalServerTest, ServesTablesContentPicturesAndTheRemoteConfigurationOverHttp) {
    ShareContent();
    Start();
    auto http = Http();

    const auto index = http.Get("/tables/version.json");
    ASSERT_TRUE(index);
    ASSERT_EQ(index->status, 200);
    const auto tables = nlohmann::json::parse(index->body);
    ASSERT_EQ(tables["tables"].size(), 2u);
    EXPECT_EQ(tables["tables"][0]["name"], "ChampTour");
    // The file name carries the version from the index, as a client would build it: version 3
    // would give /tables/3_ChampTour.json.gz.
    const auto prizes = http.Get("/tables/" + std::to_string(tables["tables"][0]["version"].get<int>()) +
                                 "_ChampTour.json.gz");
    ASSERT_TRUE(prizes);
    // Parses without exceptions: if Gunzip returned an empty string, the result is a discarded
    // value, is_object is false, and the next line reports the size of the body.
    const auto prizeTable = nlohmann::json::parse(Gunzip(prizes->body), nullptr, false);
    ASSERT_TRUE(prizeTable.is_object()) << prizes->body.size();
    EXPECT_EQ(prizeTable["list"][0]["reward"], 1000);

    const auto picture = http.Get("/vlx/5-9c/17_1.jpg");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->status, 200);
    // FF D8 are the two bytes every JPEG file starts with. The avatar below is checked in the same
    // way: a PNG file has the letters PNG at offsets 1 to 3.
    EXPECT_EQ(picture->body.substr(0, 2), "\xFF\xD8");
    // The two steps up lead out of /vlx/5-9c towards the store in the data folder. Beyond the
    // status, the body must not hold the text that opens an SQLite database file.
    const auto climb = http.Get("/vlx/5-9c/../../server.sqlite3");
    ASSERT_TRUE(climb);
    EXPECT_NE(climb->status, 200);
    EXPECT_EQ(climb->body.find("SQLite format"), std::string::npos);
    EXPECT_EQ(http.Get("/vlx/5-9c/9999_0.jpg")->status, 404);

    const auto avatar = http.Get("/pictures/1001/picture/?width=50&height=50");
    ASSERT_TRUE(avatar);
    EXPECT_EQ(avatar->status, 200);
    EXPECT_EQ(avatar->body.substr(1, 3), "PNG");

    const auto config = http.Get("/remote_config.json");
    ASSERT_TRUE(config);
    // Parsed twice because "brivo_config" is a string that itself holds JSON, not a nested object.
    const auto brivo = nlohmann::json::parse(nlohmann::json::parse(config->body)["brivo_config"].get<std::string>());
    EXPECT_EQ(brivo["server_urls"][0], "ws://127.0.0.1:" + std::to_string(Ports().ws) + "/");
    EXPECT_EQ(brivo["server_udp_urls"][0], "127.0.0.1:" + std::to_string(Ports().udp));
    EXPECT_EQ(brivo["tables_path"][0], "http://127.0.0.1:" + std::to_string(Ports().http) + "/tables/");
    std::ifstream written(data_.Path() / "remote_config.json");
    // The copy in the data folder and the served text must be identical, so a client may be given
    // either one.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), config->body);
}

TEST_F(LocalServerTest, KeepsLogUploadsWithTheClientKeyAndRefusesTheRest) {
    ShareContent();
    Start();
    auto http = Http();
    // One upload with two records, so that the store can show one row for each record.
    const std::string upload = R"({"connectionID":7,"userID":1001,"version":"1.0","platform":"Linux","list":[)"
                               R"({"time":1,"level":"Log","msg":"one","stack":""},)"
                               R"({"time":2,"level":"Error","msg":"two","stack":"at x"}]})";
    const httplib::Headers key = {{"Authorization", "Bearer test-client-key"}};
    struct Case {
        httplib::Headers headers;
        std::string body;
        int status;
    };
    // The refused cases come first and two of them carry the valid upload with a missing or wrong
    // key. Had either been kept, the count of two rows below would be too high. The oversized body
    // is exactly one byte past the limit.
    const Case cases[] = {
        {{}, upload, 401},
        {{{"Authorization", "Bearer wrong"}}, upload, 401},
        {key, "{\"list\": [", 400},
        {key, "[1, 2]", 400},
        {key, std::string(Server::HttpSite::MAX_UPLOAD_BYTES + 1, ' '), 413},
        {key, upload, 200},
    };
    for (const auto& c : cases) {
        const auto res = http.Post("/logs", c.headers, c.body, "application/json");
        ASSERT_TRUE(res);
        EXPECT_EQ(res->status, c.status) << c.body.substr(0, 40);
    }
    // The server has to end before the test opens the same store file.
    EXPECT_EQ(server_->Stop(), 0);
    Server::GameStore store(StoreFile());
    const auto logs = store.Logs();
    ASSERT_EQ(logs.size(), 2u);
    // Each row repeats the user id of its upload next to the record itself, so a row can be read
    // without the others.
    const auto second = nlohmann::json::parse(logs[1].body);
    EXPECT_EQ(second["userID"], 1001);
    EXPECT_EQ(second["record"]["msg"], "two");
}

TEST_F(LocalServerTest, TwoClientsAtOnceArePlayersOfTheirOwn) {
    ShareContent();
    Start();
    RawGameClient ann(Ports().ws);
    RawGameClient bob(Ports().ws);
    const std::int64_t annId = ann.RegisterAndLogIn();
    const std::int64_t bobId = bob.RegisterAndLogIn();
    ASSERT_GT(annId, 0);
    ASSERT_GT(bobId, 0);
    EXPECT_NE(annId, bobId);
    EXPECT_EQ(ann.Request("attr.set", GameValue::Map({{"key", "money"}, {"val", 10}}))->StringAt("errorCode"), "ok");
    EXPECT_EQ(bob.Request("attr.set", GameValue::Map({{"key", "money"}, {"val", 20}}))->StringAt("errorCode"), "ok");
    // Reads the money of player `of` through the connection of `client`. No reply gives -1, which
    // differs from both expected values.
    auto money = [](RawGameClient& client, std::int64_t of) {
        auto reply = client.Request("attr.get", GameValue::Map({{"key", "money"}, {"userID", of}}));
        return reply ? reply->Find("data")->IntAt("val") : -1;
    };
    EXPECT_EQ(money(ann, annId), 10);
    EXPECT_EQ(money(bob, bobId), 20);
    EXPECT_EQ(money(ann, bobId), 20);  // reading another player's value does not change it
}

TEST_F(LocalServerTest, TwoHundredPlayersAtOnceLoseNothingAcrossAKill) {
    ShareContent();
    Start();
    constexpr int PLAYERS = 200;
    constexpr int THREADS = 20;
    struct Player {
        std::string uid, password;
        std::int64_t id = 0;
    };
    // Sized before any thread starts, and each step writes only the slot of its own player, so the
    // vector needs no lock. Only `failures` is shared between threads, and it is atomic.
    std::vector<Player> players(PLAYERS);
    std::atomic<int> failures{0};
    // Deals the 200 players out to 20 threads, ten each: thread 3 takes 3, 23, 43 and so on up to
    // 183. It opens all ten connections before the first step and returns once every thread has
    // joined, so the caller may then read `players` and `failures`.
    auto run = [&](const std::function<void(RawGameClient&, int)>& step) {
        std::vector<std::thread> threads;
        for (int t = 0; t < THREADS; ++t) {
            threads.emplace_back([&, t] {
                // Each thread keeps its players' connections open together.
                std::vector<std::unique_ptr<RawGameClient>> clients;
                for (int p = t; p < PLAYERS; p += THREADS) clients.push_back(std::make_unique<RawGameClient>(Ports().ws));
                int i = 0;
                for (int p = t; p < PLAYERS; p += THREADS) step(*clients[i++], p);
            });
        }
        for (auto& thread : threads) thread.join();
    };
    // Leaves each player with values of their own that follow from the number p. Player 45 sets
    // money to 45 and level to 45 % 7 = 3, then adds 1000, so 1045 and 3 must come back after the
    // restart.
    run([&](RawGameClient& client, int p) {
        players[p].id = client.RegisterAndLogIn(&players[p].uid, &players[p].password);
        if (players[p].id == 0) ++failures;
        const auto set = client.Request(
            "attr.setMulti", GameValue::Map({{"data", GameValue::Array({GameValue::Map({{"key", "money"}, {"val", p}}),
                                                                        GameValue::Map({{"key", "currentLevel"}, {"val", p % 7}})})}}));
        if (!set || set->StringAt("errorCode") != "ok") ++failures;
        const auto inc = client.Request("attr.inc", GameValue::Map({{"key", "money"}, {"val", 1000}}));
        if (!inc || inc->StringAt("errorCode") != "ok") ++failures;
    });
    ASSERT_EQ(failures, 0);

    // Every write has been answered with "ok" by now and the process gets no chance to flush
    // anything, so whatever it confirmed must already be in the store. The new process has new
    // ports, which `run` reads at each call.
    server_->Kill();
    Start();
    run([&](RawGameClient& client, int p) {
        if (client.LogIn(players[p].uid, players[p].password) != players[p].id) ++failures;
        const auto all = client.Request("attr.getAll", GameValue::Map());
        if (!all) {
            ++failures;
            return;
        }
        // -1 matches no expected value, so an attribute missing from the reply counts as a failure
        // even for players whose level is 0.
        std::int64_t money = -1, level = -1;
        for (const auto& entry : *all->Find("data")->Find("data")->AsArray()) {
            if (entry.StringAt("key") == "money") money = entry.IntAt("val");
            if (entry.StringAt("key") == "currentLevel") level = entry.IntAt("val");
        }
        if (money != p + 1000 || level != p % 7) ++failures;
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(server_->Stop(), 0);
    // Exactly 200 accounts: none was lost, and logging in again after the kill created no new
    // ones.
    EXPECT_EQ(Server::GameStore(StoreFile()).Load().accounts.size(), static_cast<std::size_t>(PLAYERS));
}

TEST_F(LocalServerTest, BadInputGetsAnErrorOrAClosedConnectionAndTheServerGoesOn) {
    ShareContent();
    Start();
    RawGameClient client(Ports().ws);
    std::string uid, password;
    const std::int64_t id = client.RegisterAndLogIn(&uid, &password);
    ASSERT_GT(id, 0);

    // Requests the server reads but refuses: an error reply, and the connection stays.
    struct Refused {
        const char* what;
        GameValue message;
        const char* errorCode;
    };
    // Each message has an id of its own, so a reply can be tied to its request. The smallest
    // 64-bit integer is used with attr.dec because it has no positive counterpart and negating it
    // would overflow. The last entry expects "ok": a huge first place and limit are a valid
    // question.
    const Refused refused[] = {
        {"unknown type", GameValue::Map({{"t", "no.such"}, {"id", 1}, {"data", GameValue::Map()}}), "unknownRequest"},
        {"key of the wrong kind", GameValue::Map({{"t", "attr.set"}, {"id", 2}, {"data", GameValue::Map({{"key", 5}, {"val", 1}})}}),
         "invalidData"},
        {"step of the wrong kind", GameValue::Map({{"t", "attr.inc"}, {"id", 3}, {"data", GameValue::Map({{"key", "money"}, {"val", "x"}})}}),
         "invalidData"},
        {"list of the wrong kind", GameValue::Map({{"t", "attr.setMulti"}, {"id", 4}, {"data", GameValue::Map({{"data", "x"}})}}),
         "invalidData"},
        {"board of the wrong kind", GameValue::Map({{"t", "leaderboard.get"}, {"id", 5}, {"data", GameValue::Map({{"boardID", 7}})}}),
         "invalidData"},
        {"points of the wrong kind", GameValue::Map({{"t", "action.run"}, {"id", 6},
                                                     {"data", GameValue::Map({{"actionID", "game.finish"}, {"points", "many"}})}}),
         "invalidData"},
        {"data of the wrong kind", GameValue::Map({{"t", "attr.get"}, {"id", 7}, {"data", "not a map"}}), "invalidData"},
        // Numbers at the ends of their range: refused, or bounded, never an overflow.
        {"points past any bound", GameValue::Map({{"t", "action.run"}, {"id", 8},
                                                  {"data", GameValue::Map({{"actionID", "game.finish"},
                                                                           {"points", std::numeric_limits<std::int64_t>::max()}})}}),
         "invalidData"},
        {"a step past the integer's end", GameValue::Map({{"t", "attr.dec"}, {"id", 9},
                                                          {"data", GameValue::Map({{"key", "money"},
                                                                                   {"val", std::numeric_limits<std::int64_t>::min()}})}}),
         "invalidData"},
        {"places past every row", GameValue::Map({{"t", "leaderboard.get"}, {"id", 10},
                                                  {"data", GameValue::Map({{"boardID", "levelsFinished"},
                                                                           {"minPlace", std::numeric_limits<std::int64_t>::max()},
                                                                           {"limit", std::numeric_limits<std::int64_t>::max()}})}}),
         "ok"},
    };
    for (const auto& r : refused) {
        // Sent as a ready envelope, so that wrong kinds and the chosen id reach the server as
        // written; Next then takes the reply.
        ASSERT_TRUE(client.SendBytes(r.message.Encode())) << r.what;
        const auto reply = client.Next();
        ASSERT_TRUE(reply) << r.what;
        EXPECT_EQ(reply->StringAt("errorCode"), r.errorCode) << r.what;
        EXPECT_EQ(reply->IntAt("id"), r.message.IntAt("id")) << r.what;
    }

    // Frames that do not decode are dropped; the next request is still answered.
    const std::vector<std::vector<std::uint8_t>> undecodable = {
        {0x83, 0xa1, 't'},                    // a map cut short
        {0xAA, 0xBB, 0x12, 0x34, 0x56},       // compressed garbage
        {0xAA, 0xBC, 0x10, 0x00, 0x00, 0x01}, // a batch whose length runs past its end
        {0xdd, 0xff, 0xff, 0xff, 0xff},       // an array that claims four billion items
        {0x2a},                               // a number, no envelope
    };
    // No reply is read for these frames. The attr.get request further down shows that the
    // connection outlived them all.
    for (const auto& bytes : undecodable) ASSERT_TRUE(client.SendBytes(bytes));
    // A small frame that would inflate past the limit.
    std::vector<std::uint8_t> bomb{0xAA, 0xBB};
    const auto zeros = Server::RawDeflate(std::vector<std::uint8_t>(Server::MAX_INFLATED_BYTES + 1024, 0), 9);
    bomb.insert(bomb.end(), zeros.begin(), zeros.end());
    // Keeps the frame small on the wire, so that the inflated size, 1024 bytes past the limit, is
    // what this case tests.
    ASSERT_LT(bomb.size(), 100000u);
    ASSERT_TRUE(client.SendBytes(bomb));
    // 0x91 is a MessagePack array of one element and the final 0xc0 is nil, so these 10001 bytes
    // are well formed and only their depth is unusual. A decoder that recursed without a bound
    // could run out of stack here.
    std::vector<std::uint8_t> deep(10000, 0x91);  // arrays nested ten thousand deep
    deep.push_back(0xc0);
    ASSERT_TRUE(client.SendBytes(deep));
    const auto after = client.Request("attr.get", GameValue::Map({{"key", "regTS"}}));
    ASSERT_TRUE(after);
    EXPECT_EQ(after->StringAt("t"), "attr.get");
    EXPECT_EQ(after->StringAt("errorCode"), "ok");

    // A frame above the limit ends its connection; others are not touched.
    RawGameClient big(Ports().ws);
    big.SendBytes(std::vector<std::uint8_t>(2 * 1024 * 1024, 0xc0));  // may fail half way: the server cuts it
    EXPECT_TRUE(big.ClosedByServer());

    // Datagrams that are no KCP of ours reach the UDP side.
    const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    // Port and address go into the structure in network byte order, hence htons and htonl.
    to.sin_family = AF_INET;
    to.sin_port = htons(Ports().udp);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (const std::vector<std::uint8_t>& datagram : {std::vector<std::uint8_t>{1, 2, 3}, std::vector<std::uint8_t>(30, 0xff),
                                                      std::vector<std::uint8_t>{9}, std::vector<std::uint8_t>(1400, 1)}) {
        ::sendto(udp, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    }
    ::close(udp);

    RawGameClient fresh(Ports().ws);
    // The same id on a new connection shows that the server still accepts players and that the
    // account came through the bad input unharmed.
    EXPECT_EQ(fresh.LogIn(uid, password), id);
    EXPECT_EQ(server_->Stop(), 0);
    const auto rows = Server::GameStore(StoreFile()).Load();
    EXPECT_EQ(rows.accounts.size(), 1u);
}

TEST_F(LocalServerTest, StandInRivalsFillTheBoardAndTheChampionshipByDefault) {
    ShareContent();
    Start();
    RawGameClient client(Ports().ws);
    ASSERT_GT(client.RegisterAndLogIn(), 0);
    const auto board = client.Request(
        "leaderboard.get", GameValue::Map({{"boardID", "levelsFinished"}, {"minPlace", 121}, {"limit", 80}}));
    ASSERT_TRUE(board);
    ASSERT_EQ(board->StringAt("errorCode"), "ok");
    // The page starts at place 121 and holds up to 80 rows, so a full page ends at 121 + 80 - 1 =
    // 200. A board of 199 entries would give only 79 rows.
    const auto* rows = board->Find("data")->Find("list")->AsArray();
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 80u);  // 200 rivals: places 121 to 200
    EXPECT_EQ(rows->back().IntAt("place"), 200);
    const auto champ = client.Request("action.run", GameValue::Map({{"actionID", "champ.get"}}));
    ASSERT_TRUE(champ);
    EXPECT_EQ(champ->Find("data")->Find("players")->AsArray()->size(), 20u);
    EXPECT_EQ(champ->Find("data")->Find("infos")->AsArray()->size(), 20u);
    EXPECT_EQ(server_->Stop(), 0);
}

TEST_F(LocalServerTest, BadUdpInputIsLoggedAndDroppedWhileThePlayersOnUdpPlayOn) {
    ShareContent();
    const auto log = data_.Path() / "server.log";
    // Start() takes no log file, so the process is made here with one; the test reads it at the
    // end.
    server_.emplace(LocalServerProcess::FreePorts(data_.Path()), log);
    ASSERT_TRUE(server_->WaitStarted()) << server_->Output();
    RawKcpClient player(Ports().udp);
    ASSERT_TRUE(player.Handshake());
    ASSERT_GT(player.RegisterAndLogIn(), 0);

    // 81 is KCP's push command, while 99 lies outside its commands, 81 to 84. The short header has
    // 10 of its 24 bytes after the channel. The false lengths claim 4294967295 bytes where 2
    // follow, and 1048576 where 100 follow.
    const std::vector<std::pair<const char*, std::vector<std::uint8_t>>> bad = {
        {"garbage", {0x13, 0x37, 0xde, 0xad, 0xbe, 0xef}},
        {"a channel byte alone", {1}},
        {"an unknown channel", On(9, Segment(0, 81, 0))},
        {"a foreign conversation", On(1, Segment(0x12345678, 81, 4, {3, 4, 0, 0}))},
        {"a header cut short", {1, 0, 0, 0, 0, 81, 0, 0, 0x10, 0, 0}},
        {"a length past the datagram", On(1, Segment(0, 81, 0xFFFFFFFF, {3, 4}))},
        {"a length of a megabyte", On(1, Segment(0, 81, 1 << 20, std::vector<std::uint8_t>(100, 0)))},
        {"an unknown command", On(1, Segment(0, 99, 0))},
        {"a datagram as large as UDP takes", std::vector<std::uint8_t>(65000, 0xff)},
    };
    // From addresses of their own (each a would-be new connection) and from the player's own one.
    for (const auto& [what, datagram] : bad) {
        RawKcpClient stranger(Ports().udp);
        stranger.SendDatagram(datagram);
        // The same bytes now arrive from an address with a live session, so they must not disturb
        // the player's link.
        player.SendDatagram(datagram);
    }
    // Well-formed KCP whose messages are nonsense: an unknown header, a payload of an unknown
    // kind, a payload whose length field claims far more than it holds, a body that is no
    // MessagePack.
    RawKcpClient odd(Ports().udp);
    ASSERT_TRUE(odd.Handshake());
    // These travel as proper KCP data and so reach the message layer, past the datagram checks. In
    // the third, the length bytes ff ff ff 7f read as 2147483647 with a single byte behind them;
    // 0xc1 in the last is the one byte that MessagePack never uses.
    for (const auto& message : std::vector<std::vector<std::uint8_t>>{
             {0x42, 1, 2, 3}, {3, 9, 5, 0, 0, 0, 0xc0}, {3, 4, 0xff, 0xff, 0xff, 0x7f, 0xc0}, {3, 4, 5, 0, 0, 0, 0xc1}}) {
        odd.SendReliable(message);
    }

    // The player's link goes on, and a newcomer over UDP is served.
    const auto set = player.Request("attr.set", GameValue::Map({{"key", "money"}, {"val", 12}}));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->StringAt("errorCode"), "ok");
    const auto odds = odd.Request("attr.get", GameValue::Map({{"key", "money"}}));
    ASSERT_TRUE(odds);
    // The refusal is the wanted answer: `odd` never logged in, and a reply at all shows that its
    // link survived its own nonsense.
    EXPECT_EQ(odds->StringAt("errorCode"), "notLoggedIn");
    RawKcpClient newcomer(Ports().udp);
    ASSERT_TRUE(newcomer.Handshake());
    EXPECT_GT(newcomer.RegisterAndLogIn(), 0);
    EXPECT_EQ(server_->Stop(), 0);

    // Read after the stop, when the server can add nothing more to the log.
    const std::string text = ReadText(log);
    EXPECT_NE(text.find("dropped a datagram that opens no connection"), std::string::npos) << text;
    EXPECT_NE(text.find("dropped a datagram that holds no segment of ours"), std::string::npos) << text;
    // Two accounts, the player and the newcomer: neither the strangers nor `odd` left one behind.
    EXPECT_EQ(Server::GameStore(StoreFile()).Load().accounts.size(), 2u);
}

}  // namespace
}  // namespace Corvel
