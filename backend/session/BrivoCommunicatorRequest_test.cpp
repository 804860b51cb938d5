#include "backend/session/BrivoCommunicatorRequest.h"

#include "backend/session/BrivoApiBase.h"
#include "backend/session/testing/CommunicatorTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Corvel::Brivo {
namespace {

using Testing::Answers;
using Testing::CommunicatorFixture;
using Testing::Envelope;

class RequestTest : public CommunicatorFixture {
protected:
    std::shared_ptr<BrivoCommunicatorRequest> Make(const std::string& type, BrivoObjectPtr data = nullptr) {
        return Comm()->CreateRequest(type, std::move(data));
    }
};

TEST_F(RequestTest, GameRequestsWaitForTheLoginAndAuthorizationRequestsOnlyForTheConnection) {
    Answers game, auth;
    auto request = Make("attr.getAll");
    request->Request(game.Handler());
    auto authRequest = Make("auth.exists");
    authRequest->RequestAuth(BrivoObject::Create({{"login", "x"}}), auth.Handler());
    EXPECT_TRUE(world.log().Contains("[BrivoCommunicatorRequest] Waiting for login - attr.getAll - "));
    EXPECT_TRUE(world.log().Contains("[BrivoCommunicatorRequest] Waiting for connection - auth.exists"));

    StoreCredentials("uid", "pw");
    Start();
    Transport().Open();
    EXPECT_EQ(CountSent("auth.exists"), 1u);
    EXPECT_EQ(CountSent("attr.getAll"), 0u);
    ReplyTo("user.login", "ok", BrivoObject::Create({{"id", 5}}));
    EXPECT_EQ(CountSent("attr.getAll"), 1u);

    ReplyTo("attr.getAll", "ok", BrivoObject::Create({{"list", 1}}));
    ReplyTo("attr.getAll", "ok");  // a second answer finds nobody
    ReplyTo("auth.exists", "noSuchAuth");
    ASSERT_EQ(game.Codes(), std::vector<std::string>{"ok"});
    EXPECT_EQ(game.got[0].second->SafeGetValue<int>("list", 0), 1);
    EXPECT_EQ(auth.Codes(), std::vector<std::string>{"noSuchAuth"});
    EXPECT_TRUE(request->IsDisposed());
    EXPECT_TRUE(Comm()->Requests().empty());
}

TEST_F(RequestTest, LocalFailuresAnswerAtOnce) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<BrivoCommunicatorRequest>()> make;
        bool loggedIn;
        const char* code;
    };
    const Case cases[] = {
        {"no type anywhere", [&] { return Make(""); }, true, "invalidData"},
        {"data without t", [&] { return Make("", BrivoObject::Create({{"x", 1}})); }, true, "invalidData"},
        {"disposed before sending",
         [&] {
             auto r = Make("attr.getAll");
             r->Dispose();
             return r;
         },
         true, "notReady"},
        {"room.leave with the room known to be left",
         [&] {
             ReplyTo("room.join", "notFound", nullptr, 0);
             return Make("room.leave");
         },
         true, "notReady"},
        {"waiting for login not allowed",
         [&] {
             Comm()->AllowRequestsToWaitForLogin = false;
             return Make("attr.getAll");
         },
         false, "notReady"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrivoCommunicator::DestroyInstance();
        transports.clear();
        if (c.loggedIn) LoginAs(5);
        auto request = c.make();
        Answers answers;
        request->Request(answers.Handler());
        EXPECT_EQ(answers.Codes(), std::vector<std::string>{c.code});
        EXPECT_EQ(answers.got[0].second, BrivoCommunicatorRequest::EMPTY_DATA);
        EXPECT_TRUE(request->IsDisposed());
    }
}

TEST_F(RequestTest, TypeFromTheDataAndASecondRequestCallIsIgnored) {
    LoginAs(5);
    Answers first, second;
    auto request = Make("", BrivoObject::Create({{"t", "attr.get"}, {"key", "coins"}}));
    request->Request(first.Handler());
    request->Request(second.Handler());
    EXPECT_EQ(request->MessageType(), "attr.get");
    EXPECT_EQ(CountSent("attr.get"), 1u);
    ReplyTo("attr.get", "ok");
    EXPECT_EQ(first.Codes(), std::vector<std::string>{"ok"});
    EXPECT_TRUE(second.got.empty());
}

TEST_F(RequestTest, EqualRequestsOfAMergeableTypeShareOneSend) {
    struct Case {
        const char* name;
        std::vector<BrivoRequestDescriptor> mergeable;
        BrivoObjectPtr firstData, secondData;
        std::size_t sends;
    };
    auto coins = [] { return BrivoObject::Create({{"key", "coins"}}); };
    const Case cases[] = {
        {"no data, mergeable", {"attr.getAll"}, nullptr, nullptr, 1},
        {"no data, not mergeable", {}, nullptr, nullptr, 2},
        {"equal data", {"attr.getAll"}, coins(), coins(), 1},
        {"different data", {"attr.getAll"}, coins(), BrivoObject::Create({{"key", "gems"}}), 2},
        {"descriptor data matches", {{"attr.getAll", coins()}}, coins(), coins(), 1},
        {"descriptor data differs", {{"attr.getAll", BrivoObject::Create({{"key", "gems"}})}}, coins(), coins(), 2},
        {"other type listed", {"vars.getAll"}, nullptr, nullptr, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BrivoCommunicator::DestroyInstance();
        transports.clear();
        auto comm = Comm();
        comm->MergeableRequestTypes = c.mergeable;
        Answers a, b;
        // Made while waiting for the login; sent in order at the login.
        Make("attr.getAll", c.firstData)->Request(a.Handler());
        Make("attr.getAll", c.secondData)->Request(b.Handler());
        LoginAs(5);
        EXPECT_EQ(CountSent("attr.getAll"), c.sends);
        for (auto& m : SentOfType("attr.getAll"))
            Transport().Deliver(Envelope("attr.getAll", m->SafeGetValue<int>("id", -1), "ok", nullptr));
        EXPECT_EQ(a.Codes(), std::vector<std::string>{"ok"});
        EXPECT_EQ(b.Codes(), std::vector<std::string>{"ok"});
        EXPECT_TRUE(comm->Requests().empty());
    }
    EXPECT_TRUE(world.log().Contains("DoSendRequest - Same request found: attr.getAll, id = "));
}

TEST_F(RequestTest, AMergedRequestWithoutCallbackIsDroppedAtOnce) {
    auto comm = Comm();
    comm->MergeableRequestTypes = {"attr.getAll"};
    LoginAs(5);
    Answers a;
    Make("attr.getAll")->Request(a.Handler());
    auto silent = Make("attr.getAll");
    silent->Request(nullptr);
    EXPECT_TRUE(silent->IsDisposed());
    EXPECT_EQ(CountSent("attr.getAll"), 1u);
}

TEST_F(RequestTest, ServiceOfflineIsRetriedThreeTimesASecondApart) {
    LoginAs(5);
    Answers answers;
    Make("action.run", BrivoObject::Create({{"actionID", "spin"}}))->Request(answers.Handler());
    for (int retry = 1; retry <= 3; ++retry) {
        const int oldId = LastId("action.run");
        ReplyTo("action.run", "serviceOffline");
        EXPECT_TRUE(answers.got.empty());
        AdvanceMs(999);
        EXPECT_EQ(CountSent("action.run"), static_cast<std::size_t>(retry));
        AdvanceMs(1);
        ASSERT_EQ(CountSent("action.run"), static_cast<std::size_t>(retry + 1));
        EXPECT_GT(LastId("action.run"), oldId);
        EXPECT_EQ(LastData("action.run")->SafeGetString("actionID"), "spin");
    }
    ReplyTo("action.run", "serviceOffline");
    EXPECT_EQ(answers.Codes(), std::vector<std::string>{"serviceOffline"});
    AdvanceMs(5000);
    EXPECT_EQ(CountSent("action.run"), 4u);
}

TEST_F(RequestTest, AnAnswerWithIdZeroReachesEveryListeningRequestOfItsType) {
    LoginAs(5);
    Answers a, b, other;
    Make("leaderboard.get", BrivoObject::Create({{"board", "1"}}))->Request(a.Handler());
    Make("leaderboard.get", BrivoObject::Create({{"board", "2"}}))->Request(b.Handler());
    Make("vars.getAll")->Request(other.Handler());
    ReplyTo("leaderboard.get", "ok", nullptr, 0);
    EXPECT_EQ(a.Codes(), std::vector<std::string>{"ok"});
    EXPECT_EQ(b.Codes(), std::vector<std::string>{"ok"});
    EXPECT_TRUE(other.got.empty());
    // An answer with a foreign id is not this request's.
    ReplyTo("vars.getAll", "ok", nullptr, 999);
    EXPECT_TRUE(other.got.empty());
}

TEST_F(RequestTest, RoomLeaveNeverCallsBackAndIsDroppedOneTurnLater) {
    LoginAs(5);
    ReplyTo("room.join", "ok", nullptr, 0);
    Answers answers;
    auto leave = Make("room.leave");
    leave->Request(answers.Handler());
    EXPECT_EQ(CountSent("room.leave"), 1u);
    EXPECT_FALSE(leave->IsDisposed());
    EXPECT_FALSE(leave->IsWaitingForResponse());
    Pump();
    EXPECT_TRUE(leave->IsDisposed());
    ReplyTo("room.leave", "ok");
    EXPECT_TRUE(answers.got.empty());
}

TEST_F(RequestTest, RoomRequestsWaitForTheJoinAndAFailedJoinTellsItsCallerFirst) {
    LoginAs(5);
    Answers join, chat, silentJoin;
    auto say = Make("room.say", BrivoObject::Create({{"text", "hi"}}));
    say->Request(chat.Handler());
    EXPECT_TRUE(say->WaitingForRoomJoined());
    EXPECT_EQ(CountSent("room.say"), 0u);

    // A join that fails: its own caller hears the code; the waiting room request is dropped.
    Make("room.join")->Request(join.Handler());
    std::vector<std::string> order;
    Comm()->MessageReceived.Add(BrivoCommunicator::MessageReceivedEvent::Make(
        this, nullptr, [&](const std::string& type, const std::string&, const BrivoObjectPtr&, int) {
            order.push_back("message " + type + (join.got.empty() ? " before" : " after") + " the callback");
        }));
    ReplyTo("room.join", "roomFull");
    EXPECT_EQ(join.Codes(), std::vector<std::string>{"roomFull"});
    EXPECT_EQ(order, std::vector<std::string>{"message room.join after the callback"});
    EXPECT_TRUE(say->IsDisposed());
    EXPECT_TRUE(chat.got.empty());
    EXPECT_EQ(Comm()->RoomJoined(), false);

    // A join that succeeds lets waiting room requests go.
    Answers chat2;
    auto say2 = Make("room.say");
    say2->Request(chat2.Handler());
    Make("room.join")->Request(nullptr);
    ReplyTo("room.join", "ok");
    EXPECT_EQ(CountSent("room.say"), 1u);
    EXPECT_FALSE(say2->WaitingForRoomJoined());
    ReplyTo("room.say", "ok");
    EXPECT_EQ(chat2.Codes(), std::vector<std::string>{"ok"});

    // "room.dead" drops the pending room requests without callbacks.
    Answers chat3;
    Make("room.say")->Request(chat3.Handler());
    Transport().Deliver(Envelope("room.dead", 0, "ok", nullptr));
    ReplyTo("room.say", "ok");
    EXPECT_TRUE(chat3.got.empty());
}

TEST_F(RequestTest, AThrowingCallbackIsLoggedAndTheNextRequestStillHearsItsAnswer) {
    LoginAs(5);
    Answers second;
    auto first = Make("leaderboard.get");
    first->Request([](const std::string&, const BrivoObjectPtr&) { throw std::runtime_error("bad callback"); });
    Make("leaderboard.get")->Request(second.Handler());
    ReplyTo("leaderboard.get", "ok", nullptr, 0);
    EXPECT_EQ(second.Codes(), std::vector<std::string>{"ok"});
    EXPECT_TRUE(world.log().Contains("[BrivoCommunicatorRequest] leaderboard.get Callback invokation error: bad callback"));
    EXPECT_TRUE(first->IsDisposed());
}

TEST_F(RequestTest, ARequestDisposedByAnotherCallbackDuringTheSameAnswerIsNeverCalled) {
    LoginAs(5);
    Answers second;
    std::shared_ptr<BrivoCommunicatorRequest> victim;
    auto first = Make("leaderboard.get");
    first->Request([&](const std::string&, const BrivoObjectPtr&) { victim->Dispose(); });
    victim = Make("leaderboard.get");
    victim->Request(second.Handler());
    std::weak_ptr<BrivoCommunicatorRequest> weakVictim = victim;
    ReplyTo("leaderboard.get", "ok", nullptr, 0);
    EXPECT_TRUE(second.got.empty());
    victim.reset();
    EXPECT_TRUE(weakVictim.expired());  // nothing keeps a disposed request
}

TEST_F(RequestTest, ALostConnectionMakesSentRequestsWaitAndSendAgainAfterTheNextLogin) {
    LoginAs(5);
    Answers game, auth;
    auto request = Make("attr.getAll");
    request->Request(game.Handler());
    const int firstId = LastId("attr.getAll");
    Make("auth.exists")->RequestAuth(BrivoObject::Create({{"login", "x"}}), auth.Handler());
    Transport().Close();  // ConnectionFailed(true)
    EXPECT_FALSE(request->IsDisposed());
    EXPECT_FALSE(request->IsWaitingForResponse());
    AdvanceMs(1000);
    ASSERT_EQ(transports.size(), 2u);
    Transport().Open();
    EXPECT_EQ(CountSent("auth.exists"), 1u);  // sent again at the connection
    EXPECT_EQ(CountSent("attr.getAll"), 0u);
    ReplyTo("user.login", "ok", BrivoObject::Create({{"id", 5}}));
    ASSERT_EQ(CountSent("attr.getAll"), 1u);
    EXPECT_GT(LastId("attr.getAll"), firstId);
    ReplyTo("attr.getAll", "ok");
    EXPECT_EQ(game.Codes(), std::vector<std::string>{"ok"});
}

TEST_F(RequestTest, ApiFactoryRefusesWhenRequestsMayNotWaitForTheLogin) {
    auto comm = Comm();
    EXPECT_TRUE(BrivoApiBase::CreateRequest("attr.getAll", nullptr));
    comm->AllowRequestsToWaitForLogin = false;
    EXPECT_FALSE(BrivoApiBase::CreateRequest("attr.getAll", nullptr));
    LoginAs(5);
    auto data = BrivoObject::Create({{"k", 1}});
    auto request = BrivoApiBase::CreateRequest("attr.set", data);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->Data(), data);
    EXPECT_EQ(request->Communicator(), comm);
}

TEST_F(RequestTest, WaitingLogLineMasksSecrets) {
    Make("attr.set", BrivoObject::Create({{"auth", "token-123"}, {"password", "pw-456"}, {"key", "k"}}))
        ->Request(nullptr);
    EXPECT_TRUE(world.log().Contains("Waiting for login - attr.set - "));
    EXPECT_FALSE(world.log().Contains("token-123"));
    EXPECT_FALSE(world.log().Contains("pw-456"));
}

}  // namespace
}  // namespace Corvel::Brivo
