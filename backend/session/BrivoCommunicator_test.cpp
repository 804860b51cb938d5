#include "backend/session/BrivoCommunicator.h"

#include "backend/session/testing/CommunicatorTestSupport.h"
#include "backend/session/QuitTerminator.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace Corvel::Brivo {
namespace {

using Testing::Answers;
using Testing::CommunicatorFixture;

class CommunicatorTest : public CommunicatorFixture {
protected:
    // Records every ConnectionFailed value.
    std::vector<bool> failures;
    void WatchFailures() {
        Comm()->ConnectionFailed.Add(Event<bool>::Make(this, &failures, [this](bool v) { failures.push_back(v); }));
    }
};

TEST_F(CommunicatorTest, LoginLeavesBeforeConnectionSucceededAndLoginSucceededComesBeforeMessageReceived) {
    StoreCredentials("uid-7", "pw-7");
    auto comm = Comm();
    std::vector<std::string> order;
    comm->ConnectionSucceeded.Add(Event<>::Make(this, nullptr, [&] {
        order.push_back("connected, logins sent: " + std::to_string(CountSent("user.login")));
    }));
    comm->LoginSucceeded.Add(Event<>::Make(this, nullptr, [&] { order.push_back("app login"); }));
    // Two game requests that wait for the login, made in this order.
    Answers a, b;
    auto first = comm->CreateRequest("attr.getAll", nullptr);
    auto second = comm->CreateRequest("vars.getAll", nullptr);
    first->Request(a.Handler());
    second->Request(b.Handler());
    comm->MessageReceived.Add(BrivoCommunicator::MessageReceivedEvent::Make(
        this, nullptr, [&](const std::string& type, const std::string& code, const BrivoObjectPtr&, int) {
            std::string sentNow;
            for (auto& m : Transport().sent) sentNow += m->SafeGetString("t") + ",";
            order.push_back("message " + type + " " + code + " after " + sentNow);
        }));

    Start();
    ASSERT_EQ(transports.size(), 1u);
    Transport().Open();
    EXPECT_EQ(CountSent("user.login"), 1u);
    ReplyTo("user.login", "ok", BrivoObject::Create({{"id", 1001}, {"name", "Ann"}, {"connectionID", "c9"}}));

    const std::vector<std::string> expected = {
        "connected, logins sent: 1",
        "app login",
        "message user.login ok after user.login,attr.getAll,vars.getAll,",
    };
    EXPECT_EQ(order, expected);
    EXPECT_TRUE(comm->LoggedIn());
    EXPECT_EQ(comm->UserName(), "Ann");
    EXPECT_EQ(comm->Auth()->UserID(), 1001);
    EXPECT_EQ(comm->ConnectionId(), "c9");
    // The login carried the stored credentials.
    auto login = LastData("user.login");
    ASSERT_TRUE(login);
    EXPECT_EQ(login->SafeGetString("login"), "uid-7");
    EXPECT_EQ(login->SafeGetString("auth"), "pw-7");
    EXPECT_EQ(login->SafeGetValue<int>("version", 0), 6);
    EXPECT_TRUE(login->SafeGetValue<bool>("loginGame", false));
}

TEST_F(CommunicatorTest, RestoreDelaysGrowWithTheFailureCountAndAreClamped) {
    auto comm = Comm();
    comm->RestoreConnectionAttempts = 22;
    WatchFailures();
    Start();
    ASSERT_EQ(transports.size(), 1u);
    for (int counter = 1; counter <= 21; ++counter) {
        const int drawn = counter % 2 ? 499 : 0;
        random->PushInt(drawn);
        Transport().Close();  // never opened: a failed attempt
        ASSERT_EQ(failures.size(), static_cast<std::size_t>(counter));
        EXPECT_TRUE(failures.back());
        EXPECT_EQ(comm->RestoreConnectionAttempt(), counter);
        const int expected = std::clamp(counter * 500 + drawn, 500, 10000);
        if (counter <= 3) {
            EXPECT_GE(expected, counter * 500);
            EXPECT_LE(expected, counter * 500 + 499);
        }
        const std::size_t before = transports.size();
        AdvanceMs(expected - 1);
        EXPECT_EQ(transports.size(), before) << "counter " << counter;
        AdvanceMs(1);
        ASSERT_EQ(transports.size(), before + 1) << "counter " << counter;
    }
    EXPECT_TRUE(world.log().Contains("Attempt to restore connection 21"));
    EXPECT_TRUE(world.log().Contains("WaitAndInitClient - delay finished"));
}

TEST_F(CommunicatorTest, TheFailureAfterTheLastAttemptIsFinalAndDropsTheRequests) {
    auto comm = Comm();
    WatchFailures();
    Answers answers;
    auto pending = comm->CreateRequest("attr.getAll", nullptr);
    pending->Request(answers.Handler());
    Start();
    for (int i = 0; i < 3; ++i) {
        Transport().Close();
        AdvanceMs(2000);
    }
    ASSERT_EQ(transports.size(), 4u);
    EXPECT_FALSE(pending->IsDisposed());
    Transport().Close();
    EXPECT_EQ(failures, (std::vector<bool>{true, true, true, false}));
    EXPECT_TRUE(pending->IsDisposed());
    EXPECT_TRUE(comm->Requests().empty());
    AdvanceMs(20000);
    EXPECT_EQ(transports.size(), 4u);  // no more reconnection
    EXPECT_TRUE(answers.got.empty());
}

TEST_F(CommunicatorTest, AnOpenedConnectionResetsTheCounter) {
    auto comm = Comm();
    WatchFailures();
    Start();
    Transport().Close();
    AdvanceMs(1000);
    Transport().Close();
    AdvanceMs(1500);
    EXPECT_EQ(comm->RestoreConnectionAttempt(), 2);
    Transport().Open();
    EXPECT_EQ(comm->RestoreConnectionAttempt(), 0);
    random->PushInt(0);
    Transport().Close();
    EXPECT_EQ(comm->RestoreConnectionAttempt(), 1);
    const auto before = transports.size();
    AdvanceMs(499);
    EXPECT_EQ(transports.size(), before);
    AdvanceMs(1);
    EXPECT_EQ(transports.size(), before + 1);
    EXPECT_EQ(failures, (std::vector<bool>{true, true, true}));
}

TEST_F(CommunicatorTest, WithoutRestoreAttemptsEveryCloseIsFinal) {
    auto comm = Comm();
    comm->RestoreConnectionAttempts = 0;
    WatchFailures();
    LoginAs(5);
    Answers answers;
    comm->CreateRequest("attr.getAll", nullptr)->Request(answers.Handler());
    Transport().Close();
    EXPECT_EQ(failures, std::vector<bool>{false});
    EXPECT_TRUE(comm->Requests().empty());
    EXPECT_FALSE(comm->RoomJoined().has_value());
    AdvanceMs(15000);
    EXPECT_EQ(transports.size(), 1u);
}

TEST_F(CommunicatorTest, AFinalFailureWithoutHandlersKeepsThePendingRequests) {
    auto comm = Comm();
    comm->RestoreConnectionAttempts = 0;
    Answers answers;
    auto pending = comm->CreateRequest("attr.getAll", nullptr);
    pending->Request(answers.Handler());
    Start();
    Transport().Close();
    EXPECT_FALSE(pending->IsDisposed());
    // A later start logs in and the request goes out.
    Start();
    LoginAs(5);
    EXPECT_EQ(CountSent("attr.getAll"), 1u);
    ReplyTo("attr.getAll", "ok");
    EXPECT_EQ(answers.Codes(), std::vector<std::string>{"ok"});
}

TEST_F(CommunicatorTest, LoginAnswersDecideWhatFollows) {
    struct Case {
        const char* code;
        bool loginSucceeded;
        std::vector<bool> failures;
        std::size_t loginsBeforeMessage;  // "user.login" requests sent when MessageReceived runs
    };
    const Case cases[] = {
        {"ok", true, {}, 1},
        // A success for the providers too: no failure follows the LoginSucceeded.
        {"alreadyLoggedIn", true, {}, 1},
        {"userOnline", false, {}, 1},
        {"logoutInProgress", false, {}, 1},
        {"gameServersOffline", false, {true, false}, 1},
        {"wrongToken", false, {false}, 2},
        {"userNotFound", false, {false}, 2},
        {"somethingElse", false, {true, false}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        BrivoCommunicator::DestroyInstance();
        transports.clear();
        failures.clear();
        auto comm = Comm();
        WatchFailures();
        bool loginSucceeded = false;
        std::size_t loginsAtMessage = 0;
        comm->LoginSucceeded.Add(Event<>::Make(this, nullptr, [&] { loginSucceeded = true; }));
        comm->MessageReceived.Add(BrivoCommunicator::MessageReceivedEvent::Make(
            this, nullptr, [&](const std::string& type, const std::string&, const BrivoObjectPtr&, int) {
                if (type == "user.login") loginsAtMessage = CountSent("user.login");
            }));
        StoreCredentials("uid", "pw");
        Start();
        Transport().Open();
        ReplyTo("user.login", c.code, BrivoObject::Create({{"id", 77}}));
        EXPECT_EQ(loginSucceeded, c.loginSucceeded);
        EXPECT_EQ(failures, c.failures);
        EXPECT_EQ(loginsAtMessage, c.loginsBeforeMessage);
        EXPECT_TRUE(Transport().Connected());  // a login answer never closes the transport
    }
    EXPECT_TRUE(world.log().Contains("user.login - Unexpected error code: somethingElse"));
}

TEST_F(CommunicatorTest, AlreadyLoggedInLosesNoRequest) {
    auto comm = Comm();
    WatchFailures();
    Answers answers;
    auto pending = comm->CreateRequest("attr.getAll", nullptr);
    pending->Request(answers.Handler());
    StoreCredentials("uid", "pw");
    Start();
    Transport().Open();
    ReplyTo("user.login", "alreadyLoggedIn", BrivoObject::Create({{"id", 77}, {"connectionID", "c-2"}}));
    Pump();
    EXPECT_TRUE(comm->LoggedIn());
    EXPECT_EQ(comm->Auth()->UserID(), 77);
    ASSERT_EQ(CountSent("attr.getAll"), 1u);
    ReplyTo("attr.getAll", "ok", BrivoObject::Create({{"attrs", 1}}));
    Pump();
    ASSERT_EQ(answers.got.size(), 1u);
    EXPECT_EQ(answers.got[0].first, "ok");
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(Transport().Connected());
}

TEST_F(CommunicatorTest, ALoginWithoutAnswerClosesTheConnectionAfterTheTimeoutAndIsRestored) {
    auto comm = Comm();
    WatchFailures();
    StoreCredentials("uid", "pw");
    Start();
    Transport().Open();
    ASSERT_EQ(CountSent("user.login"), 1u);
    AdvanceMs(29999);
    EXPECT_TRUE(Transport().Connected());
    EXPECT_TRUE(failures.empty());
    AdvanceMs(1);
    EXPECT_FALSE(Transport().Connected());
    EXPECT_TRUE(world.log().Contains("user.login - no answer in 30000 ms, closing the connection"));
    EXPECT_EQ(failures, std::vector<bool>{true});  // the reconnect rules apply
    EXPECT_TRUE(comm->DelayedReconnectionPending());
}

TEST_F(CommunicatorTest, TheLoginTimeoutIsASettingAndAnAnswerEndsTheWatch) {
    auto comm = Comm();
    comm->LoginTimeout = std::chrono::milliseconds(5000);
    WatchFailures();
    StoreCredentials("uid", "pw");
    Start();
    Transport().Open();
    AdvanceMs(4999);
    // A busy answer: the provider sends the login again after a second, watched anew.
    ReplyTo("user.login", "userOnline");
    AdvanceMs(1000);
    ASSERT_EQ(CountSent("user.login"), 2u);
    AdvanceMs(4999);
    EXPECT_TRUE(Transport().Connected());
    ReplyTo("user.login", "ok", BrivoObject::Create({{"id", 5}}));
    AdvanceMs(60000);
    EXPECT_TRUE(Transport().Connected());
    EXPECT_TRUE(comm->LoggedIn());
    EXPECT_TRUE(failures.empty());
    EXPECT_FALSE(world.log().Contains("no answer in"));
}

TEST_F(CommunicatorTest, ALoginErrorWithAttemptsLeftConnectsNothingNew) {
    auto comm = Comm();
    WatchFailures();
    StoreCredentials("uid", "pw");
    Start();
    Transport().Open();
    ReplyTo("user.login", "gameServersOffline");
    EXPECT_TRUE(comm->DelayedReconnectionPending());
    AdvanceMs(1000);
    EXPECT_FALSE(comm->DelayedReconnectionPending());
    EXPECT_EQ(transports.size(), 1u);
    EXPECT_TRUE(comm->Connected());
    EXPECT_FALSE(comm->LoggedIn());
}

TEST_F(CommunicatorTest, ASecondFailureWhileAReconnectionIsPendingCountsButSchedulesNothingMore) {
    auto comm = Comm();
    WatchFailures();
    StoreCredentials("uid", "pw");
    Start();
    Transport().Open();
    random->PushInt(100);
    ReplyTo("user.login", "somethingElse");  // OnConnectionFailed while the socket stays open
    EXPECT_EQ(comm->RestoreConnectionAttempt(), 1);
    Transport().Close();
    EXPECT_EQ(comm->RestoreConnectionAttempt(), 2);
    EXPECT_EQ(failures, (std::vector<bool>{true, false, true}));
    // Only the first delay (600 ms) was scheduled.
    AdvanceMs(599);
    EXPECT_EQ(transports.size(), 1u);
    AdvanceMs(1);
    EXPECT_EQ(transports.size(), 2u);
    AdvanceMs(5000);
    EXPECT_EQ(transports.size(), 2u);
}

TEST_F(CommunicatorTest, StartWhileLoggedInOnlyWarns) {
    LoginAs(3);
    Start();
    EXPECT_EQ(transports.size(), 1u);
    EXPECT_EQ(Transport().connects, 1);
    EXPECT_TRUE(world.log().Contains("InitClient - already logged in"));
}

TEST_F(CommunicatorTest, DisconnectIsFinalOnceAndDisposeRaisesOnlyPreDestroy) {
    auto comm = Comm();
    WatchFailures();
    LoginAs(9);
    Answers answers;
    comm->CreateRequest("attr.getAll", nullptr)->Request(answers.Handler());
    comm->Disconnect();
    EXPECT_EQ(failures, std::vector<bool>{false});
    EXPECT_TRUE(comm->Requests().empty());
    EXPECT_EQ(comm->UserName(), "");
    AdvanceMs(20000);
    EXPECT_EQ(transports.size(), 1u);

    // Connected again, then disposed: no ConnectionFailed, PreDestroy once.
    Start();
    LoginAs(9);
    int preDestroy = 0;
    comm->PreDestroy.Add(Event<>::Make(this, nullptr, [&] { ++preDestroy; }));
    comm->CreateRequest("vars.getAll", nullptr)->Request(answers.Handler());
    failures.clear();
    BrivoCommunicator::DestroyInstance();
    EXPECT_FALSE(BrivoCommunicator::InstanceInitialized());
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(preDestroy, 1);
    EXPECT_TRUE(comm->Requests().empty());
    EXPECT_FALSE(comm->Client());
    EXPECT_FALSE(Transport().Connected());
    EXPECT_TRUE(answers.got.empty());
}

TEST_F(CommunicatorTest, AThrowingHandlerIsLoggedAndTheNextOneRuns) {
    auto comm = Comm();
    int second = 0;
    comm->ConnectionSucceeded.Add(Event<>::Make(this, nullptr, [] { throw std::runtime_error("boom"); }));
    comm->ConnectionSucceeded.Add(Event<>::Make(this, &second, [&] { ++second; }));
    StoreCredentials("uid", "pw");
    Start();
    Transport().Open();
    EXPECT_EQ(second, 1);
    EXPECT_TRUE(world.log().Contains("RaiseEvent - Error in the handler ConnectionSucceeded: boom"));
}

TEST_F(CommunicatorTest, RoomStateFollowsRoomMessagesOnlyWhileLoggedIn) {
    auto comm = Comm();
    EXPECT_FALSE(comm->RoomJoined().has_value());
    LoginAs(4);
    EXPECT_FALSE(comm->RoomJoined().has_value());
    ReplyTo("room.join", "alreadyInRoom", nullptr, 0);
    EXPECT_EQ(comm->RoomJoined(), true);
    Transport().Deliver(Testing::Envelope("room.dead", 0, "ok", nullptr));
    EXPECT_EQ(comm->RoomJoined(), false);
    ReplyTo("room.join", "ok", nullptr, 0);
    Transport().Close();
    EXPECT_FALSE(comm->RoomJoined().has_value());
}

TEST_F(CommunicatorTest, ConnectionEventsAreReported) {
    LoginAs(4);
    Transport().Close();
    std::vector<std::string> types;
    for (auto& e : tracker->Events()) types.push_back(e.EventType());
    auto has = [&](const char* t) { return std::find(types.begin(), types.end(), t) != types.end(); };
    EXPECT_TRUE(has("Communicator Start Connection"));
    EXPECT_TRUE(has("Communicator Connected"));
    EXPECT_TRUE(has("Communicator Disconnected"));
    for (auto& e : tracker->Events()) {
        if (e.EventType() == "Communicator Connected") {
            EXPECT_EQ(e.snapshot->SafeGetString("connection_type"), "websocket");
        }
    }
}

TEST_F(CommunicatorTest, EngineQuitDisposesTheCommunicatorThroughTheHiddenHook) {
    auto comm = Comm();
    LoginAs(2);
    int preDestroy = 0;
    comm->PreDestroy.Add(Event<>::Make(this, nullptr, [&] { ++preDestroy; }));
    Answers answers;
    comm->CreateRequest("attr.getAll", nullptr)->Request(answers.Handler());

    QuitTerminator* hook = QuitTerminator::Instance();
    ASSERT_NE(hook, nullptr);
    EXPECT_TRUE(hook->gameObject().IsHidden());
    EXPECT_TRUE(hook->gameObject().IsKept());
    QuitTerminator::Run();
    EXPECT_EQ(QuitTerminator::Instance(), hook);  // one hook only
    std::size_t hooks = 0;
    for (auto* o : world.engine().Objects())
        if (o->Name() == QuitTerminator::OBJECT_NAME) ++hooks;
    EXPECT_EQ(hooks, 1u);

    world.engine().Quit();
    EXPECT_FALSE(BrivoCommunicator::InstanceInitialized());
    EXPECT_TRUE(comm->Disposed());
    EXPECT_EQ(preDestroy, 1);
    EXPECT_FALSE(Transport().Connected());
    EXPECT_TRUE(comm->Requests().empty());
    EXPECT_TRUE(answers.got.empty());
}

TEST_F(CommunicatorTest, QuitWithoutACommunicatorDoesNothing) {
    QuitTerminator::Run();
    ASSERT_NE(QuitTerminator::Instance(), nullptr);
    world.engine().Quit();
    EXPECT_FALSE(BrivoCommunicator::InstanceInitialized());
}

TEST_F(CommunicatorTest, ANewInstanceAfterDestroyHasFreshDefaults) {
    random->PushInt(11);
    auto first = Comm();
    EXPECT_EQ(first->INSTANCE_ID, 11);
    first->RestoreConnectionAttempts = 0;
    first->MergeableRequestTypes.push_back("attr.getAll");
    BrivoCommunicator::DestroyInstance();
    random->PushInt(12);
    auto second = Comm();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->INSTANCE_ID, 12);
    EXPECT_EQ(second->RestoreConnectionAttempts, 3);
    EXPECT_TRUE(second->MergeableRequestTypes.empty());
    EXPECT_NE(second->Auth(), first->Auth());
    EXPECT_TRUE(world.log().Contains("[BrivoCommunicator] PACKAGE VERSION: "));
}

}  // namespace
}  // namespace Corvel::Brivo
