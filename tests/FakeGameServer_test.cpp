// The fake game server driven over a real WebSocket. Requests are packed and replies unpacked
// with msgpack-cxx right here, not with the server's own value type, so a fault in it cannot
// hide on both sides.

#include "tests/peers/FakeGameServer.h"

#include "platform/net/WebSocketClient.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace Corvel::Peers {
namespace {

using namespace std::chrono_literals;
// WAIT is an upper limit for messages that should come, and a wait ends as soon as one does. QUIET
// is spent in full wherever a test expects silence, so it is kept short.
constexpr auto WAIT = 5s;
// Long enough for a reply on loopback to have come if one were on its way.
constexpr auto QUIET = 200ms;

using Field = std::pair<std::string, MsgValue>;

// Copies bytes that are already encoded, without a header of their own, so they stand in the
// stream as one ordinary value.
void Append(msgpack::sbuffer& buffer, const Bytes& bytes) {
    buffer.write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// {"t", "id", "data": {fields in the given order}}.
Bytes Envelope(const std::string& type, int id, const std::vector<Field>& data) {
    msgpack::sbuffer buffer;
    msgpack::packer<msgpack::sbuffer> p(buffer);
    // MessagePack writes the number of pairs before the pairs themselves, so this 3 must match the
    // keys packed below. A fourth key without a change here would leave bytes over after the map.
    p.pack_map(3);
    p.pack(std::string("t"));
    p.pack(type);
    p.pack(std::string("id"));
    p.pack(id);
    p.pack(std::string("data"));
    // With no fields this packs an empty map, so "data" is present in the request even when there
    // is nothing to send.
    p.pack_map(static_cast<std::uint32_t>(data.size()));
    for (const auto& [key, value] : data) {
        p.pack(key);
        Append(buffer, EncodeMsgPack(value));
    }
    auto* begin = reinterpret_cast<const std::uint8_t*>(buffer.data());
    // The result is a copy, because the buffer's memory goes away when the function returns.
    return Bytes(begin, begin + buffer.size());
}

// A decoded server message.
struct Message {
    // The handle owns the memory that the decoded objects point into. Sharing it lets a Message be
    // copied, which the move-only handle would not allow, and keeps the objects valid while one
    // copy lives.
    std::shared_ptr<msgpack::object_handle> handle;
    bool compressed = false;

    const msgpack::object& Root() const { return handle->get(); }
    const msgpack::object* Data() const { return MapFind(Root(), "data"); }
    std::string Type() const { return Str(&Root(), "t"); }
    std::int64_t Id() const { return Int(&Root(), "id"); }
    std::string Code() const { return Str(&Root(), "errorCode"); }
    std::string DataStr(std::string_view key) const { return Str(Data(), key); }
    std::int64_t DataInt(std::string_view key) const { return Int(Data(), key); }
    const msgpack::object* DataField(std::string_view key) const { return Data() ? MapFind(*Data(), key) : nullptr; }

    static std::string Str(const msgpack::object* map, std::string_view key) {
        const msgpack::object* v = map ? MapFind(*map, key) : nullptr;
        return v && v->type == msgpack::type::STR ? v->as<std::string>() : std::string("<none>");
    }
    // The two odd results tell failures apart: -999 for a missing map or key, -998 for a value
    // that is not an integer, such as a float or a string. msgpack-cxx has separate types for
    // negative and non-negative integers, so both are accepted.
    static std::int64_t Int(const msgpack::object* map, std::string_view key) {
        const msgpack::object* v = map ? MapFind(*map, key) : nullptr;
        if (!v) return -999;
        return v->type == msgpack::type::POSITIVE_INTEGER || v->type == msgpack::type::NEGATIVE_INTEGER
                   ? v->as<std::int64_t>()
                   : -998;
    }
};

// The event-driven platform client with a queue of what arrives.
class Client {
public:
    // The callbacks are set before the connection is started, so neither the open event nor an
    // early message can be missed.
    explicit Client(const std::string& url) : ws_(url) {
        ws_.SetOnOpen([this] { Note([this] { open_ = true; }); });
        ws_.SetOnMessage([this](std::vector<std::uint8_t> bytes) { Note([&] { frames_.push_back(std::move(bytes)); }); });
        ws_.SetOnClose([this](std::uint16_t code, const std::string&) { Note([&] { closeCode_ = code; }); });
        ws_.ConnectAsync();
    }

    bool WaitOpen() {
        std::unique_lock lock(mutex_);
        // A close ends the wait as well, so a connection that is turned away does not use up the
        // whole five seconds.
        return changed_.wait_for(lock, WAIT, [this] { return open_ || closeCode_; });
    }
    bool Send(const Bytes& frame) { return ws_.Send(frame); }
    // The next server message; none when nothing came within `limit`.
    std::optional<Message> Next(std::chrono::milliseconds limit = WAIT) {
        std::unique_lock lock(mutex_);
        // The condition looks at the queue, so a message that came before this call is returned at
        // once, and messages are handed out in order of arrival.
        if (!changed_.wait_for(lock, limit, [this] { return !frames_.empty(); })) return std::nullopt;
        Bytes bytes = std::move(frames_.front());
        frames_.pop_front();
        Message m;
        // A frame that begins with AA BB is compressed: the two marker bytes are dropped and the
        // rest is inflated before decoding. The size is tested first, so that a frame of one byte
        // is not read past its end.
        m.compressed = bytes.size() >= 2 && bytes[0] == 0xAA && bytes[1] == 0xBB;
        if (m.compressed) bytes = RawInflate(std::span<const std::uint8_t>(bytes).subspan(2));
        // Called this way, unpack copies strings into the handle's own memory, so the message
        // stays valid after the local bytes are gone. Bytes that do not decode make it throw.
        m.handle = std::make_shared<msgpack::object_handle>(
            msgpack::unpack(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        return m;
    }
    // Sends and waits for the next message.
    Message Ask(const Bytes& frame) {
        // The next message is taken as the answer without a look at its id, so a push still
        // waiting in the queue would be returned in its place. The callers check the id where it
        // matters. Without a message the exception ends the test, since there is nothing to
        // return.
        EXPECT_TRUE(Send(frame));
        auto reply = Next();
        if (!reply) throw std::runtime_error("no reply");
        return *reply;
    }
    // Gives the close code, or nothing if the connection is still open after five seconds.
    // Messages not yet read stay in the queue and do not end the wait.
    std::optional<std::uint16_t> WaitClosed() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, WAIT, [this] { return closeCode_.has_value(); });
        return closeCode_;
    }

private:
    // Each callback changes the shared state through here, under the same mutex the waits use. A
    // waiting test therefore sees a change whole, and the notification makes it test its condition
    // again.
    template <class F>
    void Note(F f) {
        std::lock_guard lock(mutex_);
        f();
        changed_.notify_all();
    }

    WebSocketClient ws_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    std::deque<Bytes> frames_;
    std::optional<std::uint16_t> closeCode_;
};

// Each test gets a fresh server with a client key already set, so a login has to send that key as
// "ckey" to be accepted.
class FakeGameServerTest : public ::testing::Test {
protected:
    static constexpr const char* KEY = "key-for-tests";

    void SetUp() override { server.SetClientKey(KEY); }

    // The client is held by pointer because it cannot be moved: its callbacks keep its address,
    // and it contains a mutex.
    std::unique_ptr<Client> Connect() {
        auto client = std::make_unique<Client>(server.Url());
        EXPECT_TRUE(client->WaitOpen());
        return client;
    }
    // Logs the account in on the client and returns the login reply.
    Message Login(Client& client, const Account& account, int id = 1) {
        return client.Ask(Envelope("user.login", id,
                                   {{"login", account.uid}, {"auth", account.password}, {"ckey", KEY}}));
    }

    FakeGameServer server;
};

TEST_F(FakeGameServerTest, RegistersThenLogsInWithTheIssuedCredentials) {
    auto client = Connect();
    // The id 7 is neither zero nor the first number in a count, so finding it in the reply shows
    // that the server echoes the request's id.
    Message reg = client->Ask(Envelope("auth.register", 7, {{"ckey", KEY}, {"debugID", "dbg"}}));
    EXPECT_EQ(reg.Type(), "auth.register");
    EXPECT_EQ(reg.Id(), 7);
    ASSERT_EQ(reg.Code(), "ok");
    std::string uid = reg.DataStr("uid");
    std::string password = reg.DataStr("password");
    std::int64_t userId = reg.DataInt("id");
    ASSERT_FALSE(uid.empty());
    ASSERT_FALSE(password.empty());
    EXPECT_GT(userId, 0);

    // Keys in an order no sorted map would keep; the record must show them as sent.
    Message login = client->Ask(Envelope("user.login", 8,
                                         {{"login", uid}, {"auth", password}, {"loginGame", true}, {"version", 6},
                                          {"appInfo", "{}"}, {"ckey", KEY}, {"debugID", "dbg"}}));
    EXPECT_EQ(login.Type(), "user.login");
    EXPECT_EQ(login.Id(), 8);
    ASSERT_EQ(login.Code(), "ok");
    EXPECT_EQ(login.DataInt("id"), userId);
    EXPECT_NE(login.DataStr("name"), "<none>");
    EXPECT_NE(login.DataStr("connectionID"), "<none>");
    EXPECT_FALSE(login.DataStr("connectionID").empty());
    EXPECT_EQ(server.LoggedInUser(), userId);

    auto recorded = server.LastOfType("user.login");
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->Id(), 8);
    // Connections are counted from 1, and this test opens just one.
    EXPECT_EQ(recorded->connection, 1);
    EXPECT_FALSE(recorded->compressed);
    EXPECT_EQ(recorded->DataKeys(),
              (std::vector<std::string>{"login", "auth", "loginGame", "version", "appInfo", "ckey", "debugID"}));
    EXPECT_EQ(recorded->message.Keys(), (std::vector<std::string>{"t", "id", "data"}));
    EXPECT_EQ(recorded->Data()->IntAt("version"), 6);
    EXPECT_LE(server.Received().front().arrivedAt, recorded->arrivedAt);

    // A second login on the same connection counts as done.
    Message again = client->Ask(Envelope("user.login", 9, {{"login", uid}, {"auth", password}, {"ckey", KEY}}));
    // The code is not "ok", yet the reply still carries the user's data. The unchanged
    // connectionID shows that no new session was begun.
    EXPECT_EQ(again.Code(), "alreadyLoggedIn");
    EXPECT_EQ(again.DataInt("id"), userId);
    EXPECT_EQ(again.DataStr("connectionID"), login.DataStr("connectionID"));
}

TEST_F(FakeGameServerTest, RefusesBadLoginsAndGameRequestsBeforeLogin) {
    Account account = server.CreateAccount("Mia");
    struct Case {
        const char* name;
        std::vector<Field> data;
        const char* code;
    };
    // The cases run on one connection with ids 1 to 4, so they also show that a refused login
    // leaves the connection usable. Each case spoils a single part of a login that would otherwise
    // be good.
    const Case cases[] = {
        {"no client key", {{"login", account.uid}, {"auth", account.password}}, GameServerCore::INVALID_CLIENT_KEY},
        {"wrong client key", {{"login", account.uid}, {"auth", account.password}, {"ckey", "other"}},
         GameServerCore::INVALID_CLIENT_KEY},
        {"unknown login", {{"login", "dev-nobody"}, {"auth", account.password}, {"ckey", KEY}}, "noSuchUser"},
        {"wrong password", {{"login", account.uid}, {"auth", "guess"}, {"ckey", KEY}}, GameServerCore::WRONG_PASSWORD},
    };
    auto client = Connect();
    int id = 0;
    for (const auto& c : cases) {
        Message reply = client->Ask(Envelope("user.login", ++id, c.data));
        EXPECT_EQ(reply.Code(), c.code) << c.name;
        EXPECT_EQ(reply.Id(), id) << c.name;
    }
    // The client key is not needed to get this far: the request is turned down because no login
    // has succeeded on the connection yet.
    EXPECT_EQ(client->Ask(Envelope("attr.getAll", ++id, {})).Code(), GameServerCore::NOT_LOGGED_IN);
    EXPECT_EQ(server.LoggedInUser(), 0);
    // None of the refusals spoiled the account.
    Message ok = Login(*client, account, ++id);
    EXPECT_EQ(ok.Code(), "ok");
    EXPECT_EQ(ok.DataStr("name"), "Mia");
}

TEST_F(FakeGameServerTest, AttributesSurviveAReconnectAndChangesArePushed) {
    Account account = server.CreateAccount();
    {
        // This client lives to the end of the inner block, so what is read after it comes over a
        // new connection.
        auto client = Connect();
        ASSERT_EQ(Login(*client, account).Code(), "ok");
        Message set = client->Ask(Envelope("attr.set", 2, {{"key", "money"}, {"val", 10}}));
        EXPECT_EQ(set.Code(), "ok");
        EXPECT_EQ(set.DataStr("key"), "money");
        EXPECT_EQ(set.DataInt("val"), 10);
        EXPECT_EQ(client->Ask(Envelope("attr.set", 3, {{"key", "abLeaderboard"}, {"val", true}})).Code(), "ok");
        Message inc = client->Ask(Envelope("attr.inc", 4, {{"key", "money"}, {"val", 5}}));
        // The reply to attr.inc holds the new total and not the step: 10 was set and 5 added, so
        // 15 comes back.
        EXPECT_EQ(inc.DataInt("val"), 15);
        EXPECT_EQ(client->Ask(Envelope("attr.set", 5, {{"key", "regTS"}, {"val", 1}})).Code(),
                  GameServerCore::READ_ONLY);
    }
    auto client = Connect();
    ASSERT_EQ(Login(*client, account, 6).Code(), "ok");
    Message all = client->Ask(Envelope("attr.getAll", 7, {}));
    ASSERT_EQ(all.Code(), "ok");
    const msgpack::object* list = all.DataField("data");
    ASSERT_TRUE(list && list->type == msgpack::type::ARRAY);
    // Copying a msgpack object copies its pointers and not the data behind them, so the entries in
    // this map are good for as long as the reply they came from is alive.
    std::map<std::string, msgpack::object> byKey;
    for (std::uint32_t i = 0; i < list->via.array.size; ++i) {
        const msgpack::object& entry = list->via.array.ptr[i];
        byKey[Message::Str(&entry, "key")] = *MapFind(entry, "val");
    }
    ASSERT_EQ(byKey.count("money"), 1u);
    EXPECT_EQ(byKey["money"].as<int>(), 15);
    ASSERT_EQ(byKey.count("abLeaderboard"), 1u);
    EXPECT_EQ(byKey["abLeaderboard"].type, msgpack::type::BOOLEAN);
    ASSERT_EQ(byKey.count("regTS"), 1u);  // issued at registration
    EXPECT_GT(byKey["regTS"].as<std::int64_t>(), 0);

    // A change made on the server side arrives as a push whose id answers no request.
    server.ChangeAttributes(account.id, {{"money", 99}, {"currentLevel", 4}});
    auto push = client->Next();
    ASSERT_TRUE(push);
    EXPECT_EQ(push->Type(), "attr.changed");
    EXPECT_EQ(push->Id(), 0);
    EXPECT_EQ(push->Code(), "ok");
    const msgpack::object* changed = push->DataField("list");
    // The changes arrive in one push, in the order they were given, so money is entry 0 and
    // currentLevel entry 1.
    ASSERT_TRUE(changed && changed->type == msgpack::type::ARRAY && changed->via.array.size == 2);
    EXPECT_EQ(Message::Str(&changed->via.array.ptr[0], "key"), "money");
    EXPECT_EQ(Message::Int(&changed->via.array.ptr[0], "val"), 99);
    EXPECT_EQ(server.Attribute(account.id, "money")->AsInt(), 99);
}

TEST_F(FakeGameServerTest, AnAttributeSetOnOneConnectionIsPushedToTheOtherWhenAsked) {
    Account account = server.CreateAccount();
    auto first = Connect();
    auto second = Connect();
    ASSERT_EQ(Login(*first, account).Code(), "ok");
    ASSERT_EQ(Login(*second, account).Code(), "ok");
    EXPECT_EQ(first->Ask(Envelope("attr.set", 2, {{"key", "money"}, {"val", 1}})).Code(), "ok");
    // The second connection has read its login reply already, so a message arriving here could
    // only be an unwanted push.
    EXPECT_FALSE(second->Next(QUIET));  // off by default

    server.SetPushChangesToOtherConnections(true);
    EXPECT_EQ(first->Ask(Envelope("attr.set", 3, {{"key", "money"}, {"val", 2}})).Code(), "ok");
    auto push = second->Next();
    ASSERT_TRUE(push);
    EXPECT_EQ(push->Type(), "attr.changed");
    const msgpack::object* list = push->DataField("list");
    ASSERT_TRUE(list && list->type == msgpack::type::ARRAY && list->via.array.size == 1);
    EXPECT_EQ(Message::Int(&list->via.array.ptr[0], "val"), 2);
    EXPECT_FALSE(first->Next(QUIET));  // the writer hears only its reply
}

// Each scripted fault hits the next request of its type only; the one after it is answered.
TEST_F(FakeGameServerTest, ScriptedFaultsHitOnlyTheirRequests) {
    // Reply is an answer that comes at once, though altered. Nothing is a request that is never
    // answered. Held is an answer kept back until the test releases it, and Closed is a connection
    // ended in place of an answer.
    enum class Expect { Reply, Nothing, Held, Closed };
    struct Case {
        const char* name;
        Fault fault;
        Expect expect;
        const char* type;  // the first answer's "t"
        std::int64_t id;   // and its "id"
        const char* code;
    };
    const Case cases[] = {
        {"service offline", Fault::Code("serviceOffline"), Expect::Reply, "vars.getAll", 10, "serviceOffline"},
        {"wrong type", Fault::WrongTypeOf("vars.other"), Expect::Reply, "vars.other", 10, "ok"},
        {"id zero", Fault::Of(FaultKind::ZeroId), Expect::Reply, "vars.getAll", 0, "ok"},
        {"no reply", Fault::Of(FaultKind::NoReply), Expect::Nothing, "", 0, ""},
        {"late reply", Fault::Of(FaultKind::Hold), Expect::Held, "", 0, ""},
        {"close", Fault::CloseWith(4000, "bye"), Expect::Closed, "", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A server for each case keeps a fault, an account or a held reply from reaching the next
        // one. The client is declared after it and so is destroyed before it.
        FakeGameServer local;
        local.SetClientKey(KEY);
        Account account = local.CreateAccount();
        Client client(local.Url());
        ASSERT_TRUE(client.WaitOpen());
        ASSERT_EQ(Login(client, account).Code(), "ok");
        local.AddFault("vars.getAll", c.fault);

        ASSERT_TRUE(client.Send(Envelope("vars.getAll", 10, {})));
        if (c.expect == Expect::Closed) {
            EXPECT_EQ(client.WaitClosed(), std::optional<std::uint16_t>(4000));
            // Nothing more can be asked over a closed connection, so this case ends here and skips
            // the check with the second request.
            continue;
        }
        if (c.expect == Expect::Reply) {
            auto first = client.Next();
            ASSERT_TRUE(first);
            // The two altered replies each change one field: the wrong type keeps id 10, and the
            // zeroed id keeps the type "vars.getAll".
            EXPECT_EQ(first->Type(), c.type);
            EXPECT_EQ(first->Id(), c.id);
            EXPECT_EQ(first->Code(), c.code);
        }
        // Replies keep their order, so a first answer that is missing shows as the second one.
        Message second = client.Ask(Envelope("vars.getAll", 11, {}));
        EXPECT_EQ(second.Id(), 11);
        EXPECT_EQ(second.Code(), "ok");
        if (c.expect == Expect::Held) {
            EXPECT_EQ(local.HeldCount(), 1u);
            EXPECT_EQ(local.ReleaseHeld("vars.getAll"), 1u);
            auto late = client.Next();
            ASSERT_TRUE(late);
            // The late reply still has the id of its own request, 10, although request 11 has been
            // answered in the meantime.
            EXPECT_EQ(late->Id(), 10);
            EXPECT_EQ(late->Code(), "ok");
            EXPECT_FALSE(client.Next(QUIET));  // released once
        }
    }
}

TEST_F(FakeGameServerTest, BusyLoginAnswersComeTheScriptedNumberOfTimes) {
    Account account = server.CreateAccount();
    // Scripted answers for one type queue up. Ids 1 and 2 get "userOnline", id 3 gets
    // "logoutInProgress", which was scripted without a count and so comes once, and id 4 reaches
    // the real login.
    server.AnswerWithCode("user.login", "userOnline", 2);
    server.AnswerWithCode("user.login", "logoutInProgress");
    auto client = Connect();
    std::vector<std::string> codes;
    for (int id = 1; id <= 4; ++id) codes.push_back(Login(*client, account, id).Code());
    EXPECT_EQ(codes, (std::vector<std::string>{"userOnline", "userOnline", "logoutInProgress", "ok"}));
}

TEST_F(FakeGameServerTest, ReadsEveryFrameFormAndCompressesLargeRepliesForPackingClients) {
    Account account = server.CreateAccount();
    // The limit is set low so that an ordinary reply passes it. The login below also sends
    // flagCanPack, which tells the server that this client can read compressed replies.
    server.SetCompressMinBytes(64);
    server.SetGameVariable("champTourUnlockLevel", 7);
    auto client = Connect();
    Bytes login = Envelope("user.login", 1,
                           {{"login", account.uid}, {"auth", account.password}, {"flagCanPack", true}, {"ckey", KEY}});
    ASSERT_EQ(client->Ask(CompressedFrame(login)).Code(), "ok");

    // A batch: AA BC, then each frame after its length in 3 bytes, little-endian.
    Bytes batch = {0xAA, 0xBC};
    // The batch mixes a plain frame with a compressed one. The compressed frame keeps its own AA
    // BB marker, and its length counts those two bytes.
    for (const Bytes& frame : {Envelope("attr.getAll", 2, {}), CompressedFrame(Envelope("vars.getAll", 3, {}))}) {
        // Each cast keeps the lowest eight bits. A frame of 300 bytes, 0x12C, would be written as
        // 2C 01 00. Three bytes can hold lengths up to 16777215.
        batch.push_back(static_cast<std::uint8_t>(frame.size()));
        batch.push_back(static_cast<std::uint8_t>(frame.size() >> 8));
        batch.push_back(static_cast<std::uint8_t>(frame.size() >> 16));
        batch.insert(batch.end(), frame.begin(), frame.end());
    }
    ASSERT_TRUE(client->Send(batch));
    auto attrs = client->Next();
    auto vars = client->Next();
    ASSERT_TRUE(attrs && vars);
    // The batch is answered with one message per request, in the order of the requests inside it.
    EXPECT_EQ(attrs->Id(), 2);
    EXPECT_EQ(vars->Id(), 3);
    EXPECT_TRUE(vars->compressed);  // the variables list is well over 64 bytes
    const msgpack::object* list = vars->DataField("data");
    ASSERT_TRUE(list && list->type == msgpack::type::ARRAY);
    bool found = false;
    // The list is searched by key, so the test does not depend on where the server places the
    // variable.
    for (std::uint32_t i = 0; i < list->via.array.size; ++i) {
        if (Message::Str(&list->via.array.ptr[i], "key") == "champTourUnlockLevel") {
            found = Message::Int(&list->via.array.ptr[i], "val") == 7;
        }
    }
    EXPECT_TRUE(found);

    auto received = server.Received();
    // The server records requests and not frames: the login makes one and the batch makes two. The
    // flags below are kept for each request, so the second one in the batch can be compressed
    // while the first is not.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_TRUE(received[0].compressed);
    EXPECT_FALSE(received[0].inBatch);
    EXPECT_TRUE(received[1].inBatch);
    EXPECT_FALSE(received[1].compressed);
    EXPECT_TRUE(received[2].inBatch);
    EXPECT_TRUE(received[2].compressed);

    // Bytes that are no MessagePack are recorded and answered with nothing.
    ASSERT_TRUE(client->Send(Bytes{0xC1, 0x00, 0x01}));
    // No reply will show that the bytes have arrived, so the test waits for the fourth record
    // before reading it at index 3. MessagePack leaves the leading byte C1 unused, so decoding
    // must fail.
    ASSERT_TRUE(server.WaitForReceived(4));
    EXPECT_FALSE(server.Received()[3].decodeError.empty());
    EXPECT_FALSE(client->Next(QUIET));
}

TEST_F(FakeGameServerTest, GameRequestsKeepPlausiblePerPlayerData) {
    Account account = server.CreateAccount();
    auto client = Connect();
    ASSERT_EQ(Login(*client, account).Code(), "ok");
    int id = 1;
    // The id is captured by reference and raised before use, so requests made through here and
    // those written out below share one run of ids, starting at 2.
    auto action = [&](std::vector<Field> data) { return client->Ask(Envelope("action.run", ++id, data)); };

    EXPECT_EQ(action({{"actionID", "level.finished"}}).Code(), "ok");
    EXPECT_EQ(action({{"actionID", "level.finished"}}).Code(), "ok");
    // The player has finished two levels by now and this rival scores 1.0, so the player must come
    // first and the rival second.
    server.SetLeaderboardScore("levelsFinished", 5555, 1.0, R"({"name":"Zed"})");
    Message board = client->Ask(Envelope("leaderboard.get", ++id, {{"boardID", "levelsFinished"}, {"getSelf", true}}));
    ASSERT_EQ(board.Code(), "ok");
    const msgpack::object* rows = board.DataField("list");
    ASSERT_TRUE(rows && rows->type == msgpack::type::ARRAY && rows->via.array.size == 2);
    EXPECT_EQ(Message::Int(&rows->via.array.ptr[0], "id"), account.id);
    EXPECT_EQ(Message::Int(&rows->via.array.ptr[1], "place"), 2);
    EXPECT_EQ(Message::Str(&rows->via.array.ptr[1], "info"), R"({"name":"Zed"})");
    EXPECT_EQ(Message::Int(board.DataField("self"), "place"), 1);
    EXPECT_EQ(client->Ask(Envelope("leaderboard.place", ++id, {{"boardID", "levelsFinished"}})).DataInt("place"), 1);

    // 50 points beat every default bot: first place, the prize of place 1, then nothing more.
    EXPECT_EQ(action({{"points", 50}, {"actionID", "game.finish"}}).Code(), "ok");
    EXPECT_EQ(action({{"name", "Mia"}, {"actionID", "user.setName"}}).Code(), "ok");
    // A name of nothing but spaces is refused. The last check of the test shows that the account
    // is still called Mia afterwards.
    EXPECT_EQ(action({{"name", "  "}, {"actionID", "user.setName"}}).Code(), GameServerCore::INVALID_NAME);
    Message champ = action({{"actionID", "champ.get"}});
    EXPECT_EQ(champ.DataInt("state"), 1);
    EXPECT_EQ(champ.DataInt("place"), 1);
    EXPECT_GT(champ.DataInt("timeLeft"), 0);
    const msgpack::object* players = champ.DataField("players");
    // The five rows are the player and four bots. Here the player's own row has id 0, whereas the
    // leaderboard above lists the player under the account id.
    ASSERT_TRUE(players && players->type == msgpack::type::ARRAY && players->via.array.size == 5);
    EXPECT_EQ(Message::Int(&players->via.array.ptr[0], "id"), 0);
    EXPECT_EQ(Message::Int(&players->via.array.ptr[0], "pts"), 50);
    const msgpack::object* infos = champ.DataField("infos");
    ASSERT_TRUE(infos && infos->type == msgpack::type::ARRAY && infos->via.array.size == 5);
    EXPECT_NE(infos->via.array.ptr[0].as<std::string>().find("Mia"), std::string::npos);
    Message finish = action({{"actionID", "champ.finish"}});
    // Finishing pays the prize for the place held, 1000 for the first. It works once: a second
    // attempt is refused, and the state reported by champ.get has gone from 1 to 3.
    EXPECT_EQ(finish.DataInt("reward"), 1000);
    EXPECT_EQ(finish.DataInt("place"), 1);
    EXPECT_EQ(action({{"actionID", "champ.finish"}}).Code(), GameServerCore::ALREADY_FINISHED);
    EXPECT_EQ(action({{"actionID", "champ.get"}}).DataInt("state"), 3);
    EXPECT_EQ(server.FindAccount(account.id)->name, "Mia");
}

TEST_F(FakeGameServerTest, SeededRivalsFillTheBoardAndTheChampionshipAndAPlayerClimbs) {
    server.SeedRivals();  // 200 on the board, the first 19 in the championship
    Account account = server.CreateAccount("Mia");
    auto client = Connect();
    ASSERT_EQ(Login(*client, account).Code(), "ok");
    int id = 1;
    auto ask = [&](const char* type, std::vector<Field> data) { return client->Ask(Envelope(type, ++id, data)); };
    // The place is asked from the server anew on each call. It is 0 for a player who is not on the
    // board.
    auto place = [&] {
        return ask("leaderboard.place", {{"boardID", "levelsFinished"}}).DataInt("place");
    };
    // ASSERT_EQ returns from the function it stands in, which works here because the lambda
    // returns nothing. A failure ends the lambda, not the test around it.
    auto finishLevels = [&](int count) {
        for (int i = 0; i < count; ++i) ASSERT_EQ(ask("action.run", {{"actionID", "level.finished"}}).Code(), "ok");
    };

    // The portion the game asks first: places 81 to 160, each row with a name to show.
    Message portion = ask("leaderboard.get", {{"boardID", "levelsFinished"}, {"minPlace", 81}, {"limit", 80}, {"getSelf", true}});
    ASSERT_EQ(portion.Code(), "ok");
    const msgpack::object* rows = portion.DataField("list");
    ASSERT_TRUE(rows && rows->type == msgpack::type::ARRAY);
    ASSERT_EQ(rows->via.array.size, 80u);
    EXPECT_EQ(Message::Int(&rows->via.array.ptr[0], "place"), 81);
    // With minPlace 81 and limit 80 the last place is 81 + 80 - 1 = 160, found at index 79.
    EXPECT_EQ(Message::Int(&rows->via.array.ptr[79], "place"), 160);
    for (std::uint32_t i = 0; i < rows->via.array.size; ++i) {
        const msgpack::object& row = rows->via.array.ptr[i];
        // Rivals have ids below the first account id, so a rival's row cannot be mistaken for a
        // player's.
        EXPECT_LT(Message::Int(&row, "id"), GameServerCore::FIRST_USER_ID);
        // The last argument turns exceptions off. Text that is not JSON gives a discarded value,
        // which is no object, and the check below then prints the raw text.
        const auto info = nlohmann::json::parse(Message::Str(&row, "info"), nullptr, false);
        ASSERT_TRUE(info.is_object()) << Message::Str(&row, "info");
        EXPECT_FALSE(info.value("name", "").empty());
        // A profile without an avatarID would read as the default 0 and fail here, so the field
        // has to be present and positive.
        EXPECT_GE(info.value("avatarID", 0), 1);
    }
    EXPECT_EQ(portion.DataField("self"), nullptr);  // not on the board before a finished level
    EXPECT_EQ(place(), 0);

    // Finished levels move the player up past the rivals.
    finishLevels(1);
    const std::int64_t first = place();
    // A larger number is a worse place. One finished level puts the player beyond place 100, and
    // after 21 in all the place must be smaller than before.
    EXPECT_GT(first, 100);
    finishLevels(20);
    const std::int64_t later = place();
    EXPECT_LT(later, first);
    Message own = ask("leaderboard.get", {{"boardID", "levelsFinished"}, {"minPlace", 1}, {"limit", 80}, {"getSelf", true}});
    EXPECT_EQ(Message::Int(own.DataField("self"), "place"), later);
    EXPECT_EQ(Message::Int(own.DataField("self"), "id"), account.id);

    // The championship: the player and 19 rivals, the player's profile first among the infos.
    Message champ = ask("action.run", {{"actionID", "champ.get"}});
    ASSERT_EQ(champ.Code(), "ok");
    EXPECT_EQ(champ.DataInt("state"), 1);
    const msgpack::object* players = champ.DataField("players");
    const msgpack::object* infos = champ.DataField("infos");
    ASSERT_TRUE(players && players->type == msgpack::type::ARRAY && infos && infos->type == msgpack::type::ARRAY);
    ASSERT_EQ(players->via.array.size, 20u);
    ASSERT_EQ(infos->via.array.size, 20u);
    // The rows are ordered by place, so the player's row is at place minus one: place 1 would be
    // index 0. The infos are ordered differently, with the player's own profile at index 0
    // whatever the place.
    EXPECT_EQ(Message::Int(&players->via.array.ptr[champ.DataInt("place") - 1], "id"), 0);
    EXPECT_NE(infos->via.array.ptr[0].as<std::string>().find("Mia"), std::string::npos);
    const auto rival = nlohmann::json::parse(infos->via.array.ptr[1].as<std::string>(), nullptr, false);
    ASSERT_TRUE(rival.is_object());
    // The profiles of the championship hold the name under "first_name", while the rows of the
    // leaderboard checked above use "name".
    EXPECT_FALSE(rival.value("first_name", "").empty());
    // Without points the player is behind the rivals who have some; points lift them.
    EXPECT_GT(champ.DataInt("place"), 10);
    ASSERT_EQ(ask("action.run", {{"points", 500}, {"actionID", "game.finish"}}).Code(), "ok");
    EXPECT_EQ(ask("action.run", {{"actionID", "champ.get"}}).DataInt("place"), 1);
}

// No server is needed here: the rivals are worked out from the options alone.
TEST(RivalsTest, AreTheSameForOneSeedAndStayBelowEveryAccountId) {
    RivalOptions options;
    const auto rivals = MakeRivals(options);
    ASSERT_EQ(rivals.size(), 200u);
    EXPECT_EQ(rivals.front().id, 1);
    EXPECT_EQ(rivals.back().id, 200);
    // The list runs from stronger to weaker rivals, so the one with id 1 has more finished levels
    // than the one with id 200.
    EXPECT_GT(rivals.front().levelsFinished, rivals.back().levelsFinished);
    const auto again = MakeRivals(options);
    for (std::size_t i = 0; i < rivals.size(); ++i) {
        EXPECT_EQ(rivals[i].Profile(), again[i].Profile());
        EXPECT_EQ(rivals[i].levelsFinished, again[i].levelsFinished);
        // A rival's points at the end of the championship may equal those at its start but must
        // not be lower.
        EXPECT_LE(rivals[i].championshipStart, rivals[i].championshipFinish);
    }
    options.seed = 2;
    const auto other = MakeRivals(options);
    bool differs = false;
    // One difference is enough, since another seed may still give some rivals the same number of
    // levels. Both lists come from the same count, so one index serves both.
    for (std::size_t i = 0; i < rivals.size(); ++i) differs |= other[i].levelsFinished != rivals[i].levelsFinished;
    EXPECT_TRUE(differs);
    options.count = 5000;
    const auto most = MakeRivals(options);
    // A count above the limit is cut down to MAX_COUNT and not refused, and even the last id then
    // stays below the first account id. A negative count gives an empty list.
    ASSERT_EQ(most.size(), static_cast<std::size_t>(RivalOptions::MAX_COUNT));
    EXPECT_LT(most.back().id, GameServerCore::FIRST_USER_ID);
    options.count = -1;
    EXPECT_TRUE(MakeRivals(options).empty());
}

TEST_F(FakeGameServerTest, RoomsJoinLeaveWithoutReplyAndDie) {
    Account account = server.CreateAccount();
    auto client = Connect();
    ASSERT_EQ(Login(*client, account).Code(), "ok");
    EXPECT_EQ(client->Ask(Envelope("room.broadcast", 2, {{"msg", "hi"}})).Code(), GameServerCore::NOT_IN_ROOM);
    Message join = client->Ask(Envelope("room.join", 3, {{"typeID", "duel"}, {"roomID", 0}}));
    EXPECT_EQ(join.Code(), "ok");
    EXPECT_TRUE(server.InRoom());
    EXPECT_EQ(client->Ask(Envelope("room.join", 4, {{"typeID", "duel"}, {"roomID", 0}})).Code(), "alreadyInRoom");
    // The sender gets its own message back in the reply, whereas the same request before joining
    // was refused.
    EXPECT_EQ(client->Ask(Envelope("room.broadcast", 5, {{"msg", "hi"}})).DataStr("msg"), "hi");

    // This uses Send and not Ask because leaving is not answered, and Ask would wait its five
    // seconds and then throw. Waiting until the server has recorded the request takes the place of
    // the reply.
    ASSERT_TRUE(client->Send(Envelope("room.leave", 6, {})));
    ASSERT_TRUE(server.WaitForType("room.leave"));
    EXPECT_FALSE(client->Next(QUIET));
    EXPECT_FALSE(server.InRoom());

    // The scripted refusal is used up by one request. The player stays outside the room, and the
    // same join with the next id succeeds.
    server.AnswerWithCode("room.join", "roomFull");
    EXPECT_EQ(client->Ask(Envelope("room.join", 7, {{"typeID", "duel"}, {"roomID", 3}})).Code(), "roomFull");
    EXPECT_FALSE(server.InRoom());
    EXPECT_EQ(client->Ask(Envelope("room.join", 8, {{"typeID", "duel"}, {"roomID", 3}})).Code(), "ok");
    server.PushRoomDead();
    auto dead = client->Next();
    ASSERT_TRUE(dead);
    EXPECT_EQ(dead->Type(), "room.dead");
    // The push alone takes the player out of the room on the server; the client sends no
    // room.leave for it.
    EXPECT_FALSE(server.InRoom());
}

TEST_F(FakeGameServerTest, SocialLoginResetsToTheDeviceAccountAndBinds) {
    Account account = server.CreateAccount("Mia");
    auto client = Connect();
    auto ask = [&](const char* type, int id, std::vector<Field> data) {
        // The fields are passed by value, so the key is added to a copy and the vector named
        // social can be used again for later requests.
        data.insert(data.begin(), Field{"ckey", KEY});
        return client->Ask(Envelope(type, id, data));
    };
    std::vector<Field> social = {{"provider", "fb"}, {"login", "fb-1"}, {"auth", "tok"}};
    // Before the binding both requests fail with the same code, even though the device account
    // already exists on the server.
    EXPECT_EQ(ask("auth.reset", 1, social).Code(), GameServerCore::NO_SUCH_AUTH);
    EXPECT_EQ(ask("auth.exists", 2, {{"provider", "fb"}, {"login", "fb-1"}}).Code(), GameServerCore::NO_SUCH_AUTH);

    std::vector<Field> bind = social;
    // The device credentials go along with the social ones. They tell the server which account the
    // social login is to lead to.
    bind.push_back({"loginInt", account.uid});
    bind.push_back({"authInt", account.password});
    EXPECT_EQ(ask("auth.bind", 3, bind).Code(), "ok");

    Message reset = ask("auth.reset", 4, social);
    ASSERT_EQ(reset.Code(), "ok");
    EXPECT_EQ(reset.DataStr("uid"), account.uid);
    EXPECT_EQ(reset.DataStr("password"), account.password);
    // A known login id is not enough for a reset: the token has to match the one given at binding,
    // so "stale" is refused where "tok" was accepted.
    EXPECT_EQ(ask("auth.reset", 5, {{"provider", "fb"}, {"login", "fb-1"}, {"auth", "stale"}}).Code(), "wrongToken");

    Message exists = ask("auth.exists", 6, {{"provider", "fb"}, {"login", "fb-1"}, {"userID", account.id}});
    EXPECT_EQ(exists.Code(), "ok");
    const msgpack::object* same = exists.DataField("isSame");
    // The type is checked before the value is read, because via is a union and holds a boolean
    // only when the type says so.
    ASSERT_TRUE(same && same->type == msgpack::type::BOOLEAN);
    EXPECT_TRUE(same->via.boolean);
    EXPECT_EQ(exists.DataStr("name"), "Mia");

    Account other = server.CreateAccount();
    std::vector<Field> steal = social;
    // The second account sends its own valid credentials, so the refusal can come only from the
    // social login being bound to the first account.
    steal.push_back({"loginInt", other.uid});
    steal.push_back({"authInt", other.password});
    EXPECT_EQ(ask("auth.bind", 7, steal).Code(), GameServerCore::ALREADY_BOUND);
}

}  // namespace
}  // namespace Corvel::Peers
