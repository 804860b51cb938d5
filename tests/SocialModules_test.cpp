// The room, matchmaking, chat and clan modules end to end: the game API on the communicator
// against the fake game server on a loopback port, with a second player on a request client of
// its own, so that what one player does reaches the other through the server.

#include "backend/api/BrivoApi.h"
#include "backend/session/BrivoCommunicator.h"
#include "backend/transport/BrivoClient.h"
#include "tests/ClientEvents.h"
#include "tests/EndToEndSupport.h"
#include "tests/peers/SocialHandlers.h"

#include <gtest/gtest.h>

#include <optional>

namespace Corvel::Brivo {
namespace {

// A second player: a plain request client logged in to its own account.
class OtherPlayer {
public:
    // Connecting starts here, but the constructor does not wait for it; poll Opened before sending
    // a login.
    explicit OtherPlayer(Peers::Account account) : account_(std::move(account)) {
        BrivoClient::Options options;
        options.webSocket.clock = std::make_shared<SystemClock>();
        client_ = BrivoClient::Create(std::move(options));
        // Attached before Connect, so the opening of the connection cannot slip by unrecorded.
        events_.Attach(*client_);
        client_->Connect();
    }
    // Runs while the client and its event recorder both still exist, as members are destroyed
    // after the destructor's body.
    ~OtherPlayer() { client_->Disconnect(false); }

    std::int64_t Id() const { return account_.id; }
    BrivoClient& Client() { return *client_; }
    void LogIn() {
        // The answer is not waited for; StartBoth polls LoggedIn on the client.
        client_->SendRequest("user.login", BrivoObject::Create({{"login", account_.uid}, {"auth", account_.password}}));
    }
    // Sends the request; its answer and the pushes it hears show in Heard.
    int Send(const std::string& type, BrivoObjectPtr data = BrivoObject::Create()) {
        // The returned request id picks out the matching answer in Heard.
        return client_->SendRequest(type, std::move(data));
    }
    // With the default id a message is looked up by type alone, which suits pushes; an answer is
    // looked up by its request's id as well.
    std::optional<Testing::Heard> Heard(const std::string& type, int id = -1) const { return events_.Find(type, id); }
    // Tells that the connection has opened at some time, not that it is open now.
    bool Opened() const { return events_.Count("ConnectionOpened") > 0; }

private:
    Peers::Account account_;
    std::shared_ptr<BrivoClient> client_;
    Testing::ClientEvents events_;
};

class SocialModulesTest : public Testing::EndToEndTest {
protected:
    // Ann's account is stored before StartBoth starts the communicator, which is handed no login
    // there.
    SocialModulesTest() : ann_(StoreAccount("Ann")) {}
    ~SocialModulesTest() override {
        if (bob_) {
            // Bob goes before the base class is torn down, and Settle lets his disconnect run
            // through while the server is still there. He is empty if a test ended before
            // StartBoth made him.
            bob_.reset();
            Settle();
        }
    }

    // Ann through the game API, Bob on his own client; both logged in.
    void StartBoth() {
        auto comm = BrivoCommunicator::Instance();
        comm->StartCommunicator(true, Dispatcher::Main());
        BrivoApi::Initialize();
        // Building Bob in place already opens his connection.
        bob_.emplace(server_.CreateAccount("Bob"));
        ASSERT_TRUE(WaitFor([&] { return bob_->Opened(); }));
        // Sent only once the connection is open.
        bob_->LogIn();
        // The two logins run side by side in no fixed order, so one wait covers both.
        ASSERT_TRUE(WaitFor([&] { return comm->LoggedIn() && bob_->Client().LoggedIn(); }));
    }
    // Bob sends the request and waits for its answer; returns the answer's code.
    std::string BobAsks(const std::string& type, BrivoObjectPtr data = BrivoObject::Create()) {
        // Waiting on this id keeps an earlier answer of the same type from being taken for the new
        // one. Don't use this for requests the server leaves unanswered, such as room.leave.
        const int id = bob_->Send(type, std::move(data));
        EXPECT_TRUE(WaitFor([&] { return bob_->Heard(type, id).has_value(); })) << type;
        // Looked up again because the wait may have run out, in which case the caller gets "<no
        // answer>" to compare.
        auto heard = bob_->Heard(type, id);
        return heard ? heard->code : "<no answer>";
    }
    // Waits for the first push of that type to Bob.
    Testing::Heard BobHears(const std::string& type) {
        // Bob's messages are recorded as they come in, so a push that arrived before this call
        // counts too. For the same reason a second push of the same type cannot be awaited this
        // way.
        EXPECT_TRUE(WaitFor([&] { return bob_->Heard(type).has_value(); })) << type;
        auto heard = bob_->Heard(type);
        return heard ? *heard : Testing::Heard{};
    }
    // Ann's connection on the server (the last one she logged in on).
    int AnnsConnection() const { return server_.ConnectionsOf(ann_.id).back(); }

    Peers::Account ann_;
    // Optional because creating Bob connects him, which must wait until StartBoth.
    std::optional<OtherPlayer> bob_;
};

TEST_F(SocialModulesTest, APlayerJoinsARoomTalksToItHearsAnotherLeaveAndTheRoomDie) {
    StartBoth();
    auto room = BrivoApi::Room();
    std::vector<std::int32_t> left;
    // The handler captures locals by reference, so it is only good while this test's body runs.
    room->Left.Add(BrivoApiModuleRoom::LeftHandler::Make(this, "left", [&](const std::string&, auto userId) {
        left.push_back(userId);
    }));
    int dead = 0;
    room->Dead.Add(BrivoApiModuleRoom::DeadHandler::Make(this, "dead", [&](const std::string&) { ++dead; }));

    std::string joined;
    // The returned bool only covers starting the request. The code comes later through the
    // callback, and an empty string means "not answered yet".
    ASSERT_TRUE(room->Join("duel", 7, [&](const std::string& code) { joined = code; }));
    ASSERT_TRUE(WaitFor([&] { return !joined.empty(); }));
    EXPECT_EQ(joined, "ok");
    EXPECT_TRUE(server_.InRoom(AnnsConnection()));
    // Bob has to be in the same room, or his leaving would not be pushed to Ann.
    EXPECT_EQ(BobAsks("room.join", BrivoObject::Create({{"typeID", "duel"}, {"roomID", 7}})), "ok");

    std::optional<std::string> echoed;
    std::string evented;
    // Two requests are under way at once, and the wait below assumes no order between their
    // answers.
    ASSERT_TRUE(room->Broadcast("ready", [&](const std::string& code, const auto& msg) { echoed = code + " " + msg; }));
    ASSERT_TRUE(room->Event("shot", [&](const std::string& code) { evented = code; }));
    ASSERT_TRUE(WaitFor([&] { return echoed && !evented.empty(); }));
    EXPECT_EQ(*echoed, "ok ready");
    EXPECT_EQ(evented, "ok");
    EXPECT_EQ(server_.LastOfType("room.event")->Data()->StringAt("actionID"), "shot");

    // Sent without BobAsks, which would wait in vain for an answer; Ann's Left event shows that it
    // worked.
    bob_->Send("room.leave");
    ASSERT_TRUE(WaitFor([&] { return !left.empty(); }));
    // The event gives a 32-bit id while accounts hold 64 bits, hence the cast.
    EXPECT_EQ(left, std::vector<std::int32_t>{static_cast<std::int32_t>(bob_->Id())});

    // Leaving is never answered, so its callback never runs.
    bool leaveCalled = false;
    ASSERT_TRUE(room->Leave([&] { leaveCalled = true; }));
    // The second room.leave is Ann's; Bob's was the first.
    ASSERT_TRUE(server_.WaitForType("room.leave", 2));
    // That a callback does not run can only be checked after giving a late answer time to arrive.
    Settle();
    EXPECT_FALSE(leaveCalled);
    EXPECT_FALSE(server_.InRoom(AnnsConnection()));

    // Without this the "ok" from the first join would end the next wait at once.
    joined.clear();
    ASSERT_TRUE(room->Join("duel", 8, [&](const std::string& code) { joined = code; }));
    ASSERT_TRUE(WaitFor([&] { return joined == "ok"; }));
    server_.PushRoomDead(AnnsConnection());
    ASSERT_TRUE(WaitFor([&] { return dead == 1; }));
    // The server takes her out of the dead room itself; she sends no room.leave.
    EXPECT_FALSE(server_.InRoom(AnnsConnection()));
}

TEST_F(SocialModulesTest, AMatchmakingRoundStartsOneRoomForBothPlayers) {
    StartBoth();
    // Stays empty until a start is heard, so no room number has to serve as "none".
    std::optional<std::int32_t> roomId;
    std::vector<BrivoObjectPtr> users;
    BrivoApi::Matchmaking()->Start.Add(BrivoApiModuleMatchmaking::StartHandler::Make(
        this, "start", [&](const std::string&, auto id, const auto& list) {
            roomId = id;
            users = list;
        }));
    std::string added;
    ASSERT_TRUE(BrivoApi::Matchmaking()->Add("duel", [&](const std::string& code) { added = code; }));
    ASSERT_TRUE(WaitFor([&] { return !added.empty(); }));
    EXPECT_EQ(added, "ok");
    EXPECT_FALSE(roomId);  // alone in the queue

    // Bob completes the pair. His answer says nothing about Ann's push, which travels on another
    // connection and gets its own wait.
    EXPECT_EQ(BobAsks("matchmaking.add", BrivoObject::Create({{"typeID", "duel"}})), "ok");
    ASSERT_TRUE(WaitFor([&] { return roomId.has_value(); }));
    const Testing::Heard bobsStart = BobHears("matchmaking.start");
    ASSERT_TRUE(bobsStart.data);
    EXPECT_EQ(bobsStart.data->SafeGetValue<int>("roomID", -1), *roomId);
    ASSERT_EQ(users.size(), 2u);
    // Players are listed in the order they queued, Ann before Bob.
    EXPECT_EQ(users[0]->SafeGetValue<std::int64_t>("id", 0), ann_.id);
    EXPECT_EQ(users[1]->SafeGetValue<std::int64_t>("id", 0), bob_->Id());
    EXPECT_EQ(users[1]->SafeGetString("name"), "Bob");

    std::string removed;
    // Remove and Join go out back to back, and each callback fills its own string, so the order of
    // the answers does not matter.
    ASSERT_TRUE(BrivoApi::Matchmaking()->Remove([&](const std::string& code) { removed = code; }));
    std::string joined;
    ASSERT_TRUE(BrivoApi::Room()->Join("duel", *roomId, [&](const std::string& code) { joined = code; }));
    ASSERT_TRUE(WaitFor([&] { return !removed.empty() && !joined.empty(); }));
    EXPECT_EQ(removed, Peers::SocialHandlers::NOT_QUEUED);  // the match took her out of the queue
    EXPECT_EQ(joined, "ok");
    EXPECT_EQ(BobAsks("room.join", BrivoObject::Create({{"typeID", "duel"}, {"roomID", *roomId}})), "ok");
    // BobAsks has waited for his answer, so the last room.join the server got is his, with the
    // same number.
    EXPECT_EQ(server_.LastOfType("room.join")->Data()->IntAt("roomID"), *roomId);
}

TEST_F(SocialModulesTest, AChatLineOnePlayerSaysIsPushedToTheOther) {
    StartBoth();
    auto chat = BrivoApi::Chat();
    struct Line {
        std::int32_t channel;
        std::string info;
        std::string line;
    };
    std::vector<Line> lines;
    chat->Msg.Add(BrivoApiModuleChat::MsgHandler::Make(
        this, "msg", [&](const std::string&, bool isSystem, auto channel, const auto& info, const auto& line, auto) {
            EXPECT_FALSE(isSystem);
            lines.push_back({channel, info, line});
        }));
    std::optional<std::int32_t> channel;
    ASSERT_TRUE(chat->Join(3, [&](const std::string&, auto, auto id, bool) { channel = id; }));
    ASSERT_TRUE(WaitFor([&] { return channel.has_value(); }));
    EXPECT_EQ(*channel, 3);
    // Waits until Bob is in the channel; a line said before that would not reach him.
    EXPECT_EQ(BobAsks("chat.join", BrivoObject::Create({{"channelID", 3}})), "ok");

    std::string said;
    ASSERT_TRUE(chat->Say("hello Bob", [&](const std::string& code, auto) { said = code; }));
    // Bob's push and Ann's answer come over different connections, so each is awaited on its own.
    const Testing::Heard heard = BobHears("chat.msg");
    ASSERT_TRUE(heard.data);
    EXPECT_EQ(heard.data->SafeGetString("line"), "hello Bob");
    EXPECT_EQ(heard.data->SafeGetValue<int>("channelID", 0), 3);
    // info is JSON text holding the speaker's name; searching it keeps the check free of its exact
    // form.
    EXPECT_NE(heard.data->SafeGetString("info").find("Ann"), std::string::npos);
    ASSERT_TRUE(WaitFor([&] { return !said.empty(); }));
    EXPECT_EQ(said, "ok");

    EXPECT_EQ(BobAsks("chat.say", BrivoObject::Create({{"line", "hi Ann"}})), "ok");
    ASSERT_TRUE(WaitFor([&] { return lines.size() == 2; }));
    EXPECT_EQ(lines[0].line, "hello Bob");  // her own line comes back to her as well
    EXPECT_EQ(lines[1].line, "hi Ann");
    EXPECT_EQ(lines[1].channel, 3);
    EXPECT_NE(lines[1].info.find("Bob"), std::string::npos);

    // Optional, so that an empty list would still count as an answer and end the wait.
    std::optional<std::vector<ChatMessage>> last;
    ASSERT_TRUE(chat->Last([&](const std::string&, const auto& list) { last = list; }));
    ASSERT_TRUE(WaitFor([&] { return last.has_value(); }));
    ASSERT_EQ(last->size(), 2u);
    // The oldest line comes first.
    EXPECT_EQ((*last)[0].line, "hello Bob");
    EXPECT_EQ((*last)[1].line, "hi Ann");
}

TEST_F(SocialModulesTest, AClanLineOneMemberSaysIsPushedToTheOther) {
    StartBoth();
    // Made straight on the server, and only after StartBoth, because Bob's id does not exist
    // earlier.
    server_.Social().CreateClan("Foxes", {ann_.id, bob_->Id()});
    auto clan = BrivoApi::Clan();
    std::vector<std::string> lines;
    clan->Msg.Add(BrivoApiModuleClan::MsgHandler::Make(
        this, "msg", [&](const std::string&, bool, const auto&, const auto& line, auto) { lines.push_back(line); }));
    std::string login;
    ASSERT_TRUE(clan->Login([&](const std::string& code) { login = code; }));
    ASSERT_TRUE(WaitFor([&] { return !login.empty(); }));
    EXPECT_EQ(login, "ok");
    // Both have to log in to the clan before a line is said, as membership alone brings no pushes.
    EXPECT_EQ(BobAsks("clan.login"), "ok");

    // No callback is given; Bob hearing the line is the proof that it was sent.
    ASSERT_TRUE(clan->Say("hello clan", nullptr));
    const Testing::Heard heard = BobHears("clan.msg");
    ASSERT_TRUE(heard.data);
    EXPECT_EQ(heard.data->SafeGetString("line"), "hello clan");
    EXPECT_EQ(heard.data->SafeGetValue<std::int64_t>("userID", 0), ann_.id);
    EXPECT_EQ(BobAsks("clan.say", BrivoObject::Create({{"line", "gg"}})), "ok");
    ASSERT_TRUE(WaitFor([&] { return lines.size() == 2; }));
    // The order is certain: Bob speaks only after he has heard Ann's line.
    EXPECT_EQ(lines, (std::vector<std::string>{"hello clan", "gg"}));  // her own line comes back to her too

    std::optional<std::string> name;
    std::vector<std::int32_t> members;
    ASSERT_TRUE(clan->Get([&](const std::string&, const ClanData& data, const auto& infos) {
        name = data.name.value_or("<none>");
        for (const auto& info : infos) members.push_back(info.id);
    }));
    ASSERT_TRUE(WaitFor([&] { return name.has_value(); }));
    EXPECT_EQ(*name, "Foxes");
    EXPECT_EQ(members, (std::vector<std::int32_t>{static_cast<std::int32_t>(ann_.id), static_cast<std::int32_t>(bob_->Id())}));
}

}  // namespace
}  // namespace Corvel::Brivo
