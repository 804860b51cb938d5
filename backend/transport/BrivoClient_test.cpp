#include "backend/transport/BrivoClient.h"

#include "backend/transport/Analytics.h"
#include "backend/transport/testing/RecordingTracker.h"
#include "backend/transport/BrivoConfig.h"
#include "backend/transport/TransportTestSupport.h"
#include "backend/transport/UnavailableKcpTransport.h"
#include "platform/runtime/EngineLog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace Corvel::Brivo {
namespace {

using namespace std::chrono_literals;
using Testing::RecordingTracker;
using Testing::WaitPumping;

constexpr const char* CLIENT_KEY = "client-key-for-tests";

// A transport driven by hand. It has both shapes (WebSocket and KCP) so that one fake serves as
// either side; as a KCP transport it reports its close from inside Disconnect, as the real one does.
class FakeTransport final : public Transport {
public:
    explicit FakeTransport(bool closeInsideDisconnect = false) : closeInsideDisconnect_(closeInsideDisconnect) {}

    void Connect() override {
        ++connects;
        started = true;
    }
    void Disconnect() override {
        ++disconnects;
        const bool wasStarted = started.exchange(false);
        connected = false;
        if (closeInsideDisconnect_ && wasStarted && ConnectionClosedHandler) ConnectionClosedHandler();
        established = false;
    }
    bool Started() const override { return started; }
    bool Connected() const override { return connected; }

    void SendMessage(BrivoObjectPtr message) {
        std::lock_guard lock(mutex_);
        sent_.push_back(std::move(message));
    }
    void SendBatch(std::vector<BrivoObjectPtr>) {}
    void SetLoggedIn(bool value) { loggedIn = value; }
    void DoSendRequest(BrivoObjectPtr message) { SendMessage(std::move(message)); }
    void DoSendBatch(std::vector<BrivoObjectPtr>) {}
    bool ConnectionEstablished() const { return established; }

    // ---- test side: what the link reports ----
    void Open() {
        connected = true;
        established = true;
        ConnectionOpenedHandler();
    }
    void Close() {
        started = false;
        connected = false;
        ConnectionClosedHandler();
    }
    void FailBeforeHandshake() {
        established = false;
        Close();
    }
    void Deliver(BrivoObjectPtr message) { MessageReceivedHandler(std::move(message)); }
    // The message has left a send queue for the socket.
    void LeaveForSocket(const BrivoObjectPtr& message) { MessageSentHandler(message); }

    std::vector<BrivoObjectPtr> Sent() const {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    BrivoObjectPtr LastSent() const {
        auto all = Sent();
        return all.empty() ? nullptr : all.back();
    }

    std::atomic<bool> started{false};
    std::atomic<bool> connected{false};
    std::atomic<bool> established{false};
    std::atomic<bool> loggedIn{false};
    std::atomic<int> connects{0};
    std::atomic<int> disconnects{0};

private:
    const bool closeInsideDisconnect_;
    mutable std::mutex mutex_;
    std::vector<BrivoObjectPtr> sent_;
};

BrivoObjectPtr Reply(const std::string& type, int id, const std::string& code, BrivoObjectPtr data = nullptr) {
    auto message = BrivoObject::Create({{"t", type}, {"id", id}, {"errorCode", code}});
    if (data) message->Set("data", data);
    return message;
}

BrivoObjectPtr DataOf(const BrivoObjectPtr& message) {
    return message ? message->SafeGetValue<BrivoObjectPtr>("data", nullptr) : nullptr;
}

// Runs fn on a worker thread, as the transports call the client, and keeps the main thread's
// queue running until it has returned.
void FromWorker(const std::function<void()>& fn) {
    std::atomic<bool> done{false};
    std::thread worker([&] {
        fn();
        done = true;
    });
    EXPECT_TRUE(WaitPumping([&] { return done.load(); }));
    worker.join();
}

// Records every event of a client with the thread it ran on.
struct EventLog {
    struct Message {
        std::string type;
        std::string code;
        BrivoObjectPtr data;
        int id = 0;
    };
    std::mutex mutex;
    std::vector<std::string> order;  // event names in the order raised
    std::vector<Message> messages;
    std::vector<std::thread::id> threads;

    void Note(const std::string& what) {
        std::lock_guard lock(mutex);
        order.push_back(what);
        threads.push_back(std::this_thread::get_id());
    }
    int Count(const std::string& what) {
        std::lock_guard lock(mutex);
        return static_cast<int>(std::count(order.begin(), order.end(), what));
    }
    std::vector<std::string> Order() {
        std::lock_guard lock(mutex);
        return order;
    }

    void Attach(BrivoClient& client) {
        client.ConnectionOpened.Add(Event<>::Make(this, "opened", [this] { Note("ConnectionOpened"); }));
        client.ConnectionClosed.Add(Event<>::Make(this, "closed", [this] { Note("ConnectionClosed"); }));
        client.UdpConnectionFailed.Add(Event<>::Make(this, "udp", [this] { Note("UdpConnectionFailed"); }));
        client.MessageReceived.Add(BrivoClient::MessageReceivedHandler::Make(
            this, "message", [this](const std::string& type, const std::string& code, const BrivoObjectPtr& data, int id) {
                Note("MessageReceived");
                std::lock_guard lock(mutex);
                messages.push_back({type, code, data, id});
            }));
        client.LoginSucceeded = [this] { Note("LoginSucceeded"); };
        client.LoginFailed = [this](const std::string& code) { Note("LoginFailed:" + code); };
    }
};

class BrivoClientTest : public ::testing::Test {
protected:
    void SetUp() override { Configure(false); }

    void TearDown() override {
        if (client_) client_->Disconnect(false);
        client_.reset();
        Analytics::SetTracker(nullptr);
        // Releases a worker that would still hand work to the main thread.
        Dispatcher::Main().Shutdown();
    }

    void Configure(bool withUdp) {
        Dispatcher::Main().Restart();
        Testing::InitConfig({"ws://127.0.0.1:9/"});
        auto record = BrivoObject::Create();
        record->Set("client_key", CLIENT_KEY);
        record->Set("server_urls", std::make_shared<BrivoList>(BrivoList{"ws://127.0.0.1:9/"}));
        if (withUdp) record->Set("server_udp_urls", std::make_shared<BrivoList>(BrivoList{"127.0.0.1:9"}));
        BrivoConfig::Init(record, Dispatcher::Main());
        Analytics::SetTracker(tracker_, Dispatcher::Main());
        Analytics::SetPingTime(0ms);
    }

    // A client whose transports are fakes; `kcp` false leaves the default UDP transport in place.
    void MakeClient(bool fakeKcp = true) {
        BrivoClient::Options options;
        options.clock = clock_;
        options.webSocketFactory = [this] {
            auto transport = std::make_shared<FakeTransport>();
            std::lock_guard lock(made_);
            webSockets_.push_back(transport);
            return std::make_shared<WebSocketSide<FakeTransport>>(transport);
        };
        if (fakeKcp) {
            options.kcpFactory = [this] {
                kcp_ = std::make_shared<FakeTransport>(true);
                return std::make_shared<KcpSide<FakeTransport>>(kcp_);
            };
        } else {
            // A build without a KCP transport: every UDP attempt fails before its handshake.
            options.kcpFactory = [] {
                return std::make_shared<KcpSide<UnavailableKcpTransport>>(UnavailableKcpTransport::Create());
            };
        }
        client_ = BrivoClient::Create(std::move(options));
        events_.Attach(*client_);
    }

    FakeTransport& WebSocket() {
        std::lock_guard lock(made_);
        return *webSockets_.back();
    }
    std::size_t WebSocketCount() {
        std::lock_guard lock(made_);
        return webSockets_.size();
    }

    // Connected over the (fake) WebSocket.
    void ConnectOpen() {
        if (!client_) MakeClient();
        client_->Connect();
        ASSERT_GE(WebSocketCount(), 1u);
        WebSocket().Open();
        ASSERT_TRUE(client_->Connected());
    }

    void LogIn(const std::string& connectionId = "conn-7") {
        int id = client_->SendRequest("user.login", BrivoObject::Create({{"login", "dev-1"}}));
        ASSERT_GT(id, 0);
        WebSocket().Deliver(Reply("user.login", id, "ok", BrivoObject::Create({{"connectionID", connectionId}})));
        ASSERT_TRUE(client_->LoggedIn());
    }

    // Moves the client's clock and lets the monitor scan (its reports wait for the main thread).
    void Step(Clock::Duration d) {
        clock_->Advance(d);
        ASSERT_TRUE(WaitPumping([&] { return clock_->Sleepers() >= 1; }));
    }
    void StepSeconds(int seconds) {
        for (int i = 0; i < seconds; ++i) Step(1000ms);
    }

    std::vector<RecordingTracker::Event> Reports(const std::string& type) { return tracker_->EventsOfType(type); }

    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    std::shared_ptr<RecordingTracker> tracker_ = std::make_shared<RecordingTracker>();
    std::shared_ptr<BrivoClient> client_;
    std::mutex made_;
    std::vector<std::shared_ptr<FakeTransport>> webSockets_;
    std::shared_ptr<FakeTransport> kcp_;
    EventLog events_;
};

// ---------------------------------------------------------------- envelope

struct StampCase {
    const char* name;
    bool loggedIn;
    int dataKind;  // 0 none, 1 record {"a": 1}, 2 a number instead of a record
    std::vector<std::string> keys;
};
void PrintTo(const StampCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class BrivoClientStampTest : public BrivoClientTest, public ::testing::WithParamInterface<StampCase> {};

TEST_P(BrivoClientStampTest, AddsClientKeyBeforeLoginAndDebugIdAlways) {
    const StampCase& c = GetParam();
    ConnectOpen();
    if (c.loggedIn) LogIn();
    auto callerData = BrivoObject::Create({{"a", 1}});
    int id = 0;
    if (c.dataKind == 0) id = client_->SendRequest("attr.getAll", nullptr);
    if (c.dataKind == 1) id = client_->SendRequest("attr.getAll", callerData);
    if (c.dataKind == 2) id = client_->SendRequest(BrivoObject::Create({{"t", "attr.getAll"}, {"data", 5}}));
    ASSERT_GT(id, 0);

    BrivoObjectPtr sent = WebSocket().LastSent();
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->SafeGetString("t"), "attr.getAll");
    EXPECT_EQ(sent->SafeGetValue<int>("id", 0), id);
    BrivoObjectPtr data = DataOf(sent);
    ASSERT_TRUE(data);
    std::vector<std::string> keys = data->Keys();
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, c.keys);
    if (data->Find("ckey")) {
        EXPECT_EQ(data->SafeGetString("ckey"), CLIENT_KEY);
    }
    EXPECT_EQ(data->SafeGetString("debugID"), BrivoConfig::DebugId().value_or("?"));
    // The caller's record is not stamped: the transport encodes the copy later on a worker.
    EXPECT_EQ(callerData->Count(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, BrivoClientStampTest,
    ::testing::Values(StampCase{"BeforeLoginNoData", false, 0, {"ckey", "debugID"}},
                      StampCase{"BeforeLoginRecord", false, 1, {"a", "ckey", "debugID"}},
                      StampCase{"BeforeLoginDataNotARecord", false, 2, {"ckey", "debugID"}},
                      StampCase{"AfterLoginNoData", true, 0, {"debugID"}},
                      StampCase{"AfterLoginRecord", true, 1, {"a", "debugID"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrivoClientTest, NumbersRequestsFromOneAcrossReconnectsAndSpendsNoNumberWhileDisconnected) {
    MakeClient();
    EXPECT_EQ(client_->SendRequest("attr.getAll", nullptr), 0);
    EXPECT_EQ(client_->SendRequest(BrivoObject::Create({{"t", "attr.getAll"}})), 0);
    EXPECT_EQ(client_->SendRequest(nullptr), 0);

    ConnectOpen();
    EXPECT_EQ(client_->SendRequest("attr.getAll", nullptr), 1);
    // A prepared envelope's own "id" is replaced.
    EXPECT_EQ(client_->SendRequest(BrivoObject::Create({{"t", "vars.getAll"}, {"id", 99}})), 2);
    ASSERT_EQ(WebSocket().Sent().size(), 2u);
    EXPECT_EQ(WebSocket().LastSent()->SafeGetValue<int>("id", 0), 2);

    client_->Disconnect();
    EXPECT_EQ(client_->SendRequest("attr.getAll", nullptr), 0);
    client_->Connect();
    ASSERT_EQ(WebSocketCount(), 2u) << "every WebSocket attempt gets a new transport";
    WebSocket().Open();
    EXPECT_EQ(client_->SendRequest("attr.getAll", nullptr), 3);
    EXPECT_EQ(WebSocket().LastSent()->SafeGetValue<int>("id", 0), 3);
}

// ---------------------------------------------------------------- login

struct LoginCase {
    const char* code;
    bool success;
};
void PrintTo(const LoginCase& c, std::ostream* os) { *os << '"' << c.code << '"'; }

class BrivoClientLoginTest : public BrivoClientTest, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(BrivoClientLoginTest, LoginReplyDecidesLoginStateBeforeMessageReceived) {
    const LoginCase& c = GetParam();
    ConnectOpen();
    int id = client_->SendRequest("user.login", BrivoObject::Create({{"login", "dev-1"}}));
    WebSocket().Deliver(Reply("user.login", id, c.code, BrivoObject::Create({{"connectionID", "conn-42"}})));

    EXPECT_EQ(client_->LoggedIn(), c.success);
    EXPECT_EQ(WebSocket().loggedIn.load(), c.success);
    EXPECT_EQ(client_->ConnectionId(), c.success ? "conn-42" : "");
    EXPECT_TRUE(client_->Connected()) << "a failed login leaves the connection open";
    const std::string login = c.success ? "LoginSucceeded" : std::string("LoginFailed:") + c.code;
    EXPECT_EQ(events_.Order(), (std::vector<std::string>{"ConnectionOpened", login, "MessageReceived"}));
}

INSTANTIATE_TEST_SUITE_P(Codes, BrivoClientLoginTest,
                         ::testing::Values(LoginCase{"ok", true}, LoginCase{"alreadyLoggedIn", true},
                                           LoginCase{"wrongPassword", false}, LoginCase{"", false}),
                         [](const auto& info) {
                             return std::string(*info.param.code ? info.param.code : "empty");
                         });

TEST_F(BrivoClientTest, LoginReplyWhileLoggedInIsOnlyAMessageAndDisconnectEndsTheLogin) {
    ConnectOpen();
    LogIn("conn-1");
    WebSocket().Deliver(Reply("user.login", 0, "wrongPassword", BrivoObject::Create({{"connectionID", "conn-2"}})));
    EXPECT_TRUE(client_->LoggedIn());
    EXPECT_EQ(client_->ConnectionId(), "conn-1");
    EXPECT_EQ(events_.Count("LoginSucceeded"), 1);
    EXPECT_EQ(events_.Count("LoginFailed:wrongPassword"), 0);
    EXPECT_EQ(events_.Count("MessageReceived"), 2);

    client_->Disconnect();
    EXPECT_FALSE(client_->LoggedIn());
    EXPECT_EQ(client_->ConnectionId(), "");
}

TEST_F(BrivoClientTest, WithoutMessageListenersTheLoginStillHappens) {
    MakeClient();
    client_->MessageReceived.Clear();
    LogCapture log;
    ConnectOpen();
    LogIn();
    EXPECT_TRUE(log.Contains("ProcessMessage - no MessageReceived listeners"));
    EXPECT_EQ(events_.Count("LoginSucceeded"), 1);
}

// ---------------------------------------------------------------- main thread

TEST_F(BrivoClientTest, EventsFromWorkersRunOnTheMainThreadWhileTheWorkerWaits) {
    MakeClient();
    client_->Connect();
    FromWorker([&] { WebSocket().Open(); });

    std::atomic<bool> returned{false};
    std::thread worker([&] {
        WebSocket().Deliver(Reply("push.x", 0, "ok"));
        returned = true;
    });
    // The worker's event is queued for the main thread and cannot have run yet.
    const auto until = std::chrono::steady_clock::now() + 5s;
    while (Dispatcher::Main().PendingCount() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    ASSERT_EQ(Dispatcher::Main().PendingCount(), 1u);
    EXPECT_FALSE(returned.load());
    EXPECT_EQ(events_.Count("MessageReceived"), 0);
    ASSERT_TRUE(WaitPumping([&] { return returned.load(); }));
    worker.join();

    EXPECT_EQ(events_.Order(), (std::vector<std::string>{"ConnectionOpened", "MessageReceived"}));
    for (auto id : events_.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

struct GuardCase {
    const char* event;
    const char* logLine;
    const char* errorName;
};
void PrintTo(const GuardCase& c, std::ostream* os) { *os << '"' << c.event << '"'; }

class BrivoClientGuardTest : public BrivoClientTest, public ::testing::WithParamInterface<GuardCase> {};

TEST_P(BrivoClientGuardTest, ThrowingHandlerEndsThatDeliveryIsLoggedAndReported) {
    const GuardCase& c = GetParam();
    MakeClient();
    const std::string event = c.event;
    std::atomic<int> later{0};
    auto boom = [] { throw std::runtime_error("boom"); };
    if (event == "ConnectionOpened") {
        client_->ConnectionOpened.Clear();
        client_->ConnectionOpened.Add(Event<>::Make(this, "boom", boom));
        client_->ConnectionOpened.Add(Event<>::Make(this, "later", [&] { ++later; }));
    } else if (event == "ConnectionClosed") {
        client_->ConnectionClosed.Clear();
        client_->ConnectionClosed.Add(Event<>::Make(this, "boom", boom));
        client_->ConnectionClosed.Add(Event<>::Make(this, "later", [&] { ++later; }));
    } else if (event == "MessageReceived") {
        client_->MessageReceived.Clear();
        client_->MessageReceived.Add(BrivoClient::MessageReceivedHandler::Make(
            this, "boom", [](const std::string&, const std::string&, const BrivoObjectPtr&, int) {
                throw std::runtime_error("boom");
            }));
        client_->MessageReceived.Add(BrivoClient::MessageReceivedHandler::Make(
            this, "later", [&](const std::string&, const std::string&, const BrivoObjectPtr&, int) { ++later; }));
    } else if (event == "LoginSucceeded") {
        client_->LoginSucceeded = boom;
    } else if (event == "LoginFailed") {
        client_->LoginFailed = [](const std::string&) { throw std::runtime_error("boom"); };
    }
    LogCapture log;

    client_->Connect();
    FromWorker([&] { WebSocket().Open(); });
    FromWorker([&] { WebSocket().Deliver(Reply("user.login", 1, event == "LoginFailed" ? "wrongPassword" : "ok")); });
    FromWorker([&] { WebSocket().Close(); });

    EXPECT_TRUE(log.Contains(std::string(c.logLine) + "boom")) << log.All();
    auto errors = tracker_->Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].name, c.errorName);
    EXPECT_EQ(later.load(), 0);
    if (event == "MessageReceived") {
        ASSERT_TRUE(errors[0].properties);
        EXPECT_EQ(errors[0].properties->SafeGetString("messageType"), "user.login");
        EXPECT_EQ(errors[0].properties->SafeGetString("errorCode"), "ok");
    }
    // The client went on: the close after the failing handler was still handled.
    EXPECT_FALSE(client_->Connected());
}

INSTANTIATE_TEST_SUITE_P(
    Events, BrivoClientGuardTest,
    ::testing::Values(
        GuardCase{"ConnectionOpened", "[BrivoClient] ConnectionOpened invocation error: ", "ConnectionOpened invocation error"},
        GuardCase{"ConnectionClosed", "[BrivoClient] ConnectionClosed invocation error: ", "ConnectionClosed invocation error"},
        GuardCase{"MessageReceived", "[BrivoClient] [] ProcessMessage - MessageReceived invocation error: ",
                  "MessageReceived invocation error"},
        GuardCase{"LoginSucceeded", "[BrivoClient] [] ProcessMessage - LoginSucceeded invocation error: ",
                  "LoginSucceeded invocation error"},
        GuardCase{"LoginFailed", "[BrivoClient] [] ProcessMessage - LoginFailed invocation error: ",
                  "LoginFailed invocation error"}),
    [](const auto& info) { return std::string(info.param.event); });

// ---------------------------------------------------------------- closing

TEST_F(BrivoClientTest, OneCloseGivesOneConnectionClosedAndStaleTransportsAreIgnored) {
    ConnectOpen();
    Analytics::SetPingTime(20ms);
    FakeTransport& first = WebSocket();
    FromWorker([&] { first.Close(); });
    EXPECT_EQ(events_.Count("ConnectionClosed"), 1);
    EXPECT_EQ(Analytics::PingTime(), 0ms);
    EXPECT_EQ(first.disconnects.load(), 1);

    // The old transport reporting again (a callback that had already started) changes nothing.
    client_->Connect();
    FakeTransport& second = WebSocket();
    ASSERT_NE(&first, &second);
    FromWorker([&] {
        first.ConnectionClosedHandler();
        first.ConnectionOpenedHandler();
        first.MessageReceivedHandler(Reply("push.x", 0, "ok"));
    });
    EXPECT_EQ(events_.Count("ConnectionClosed"), 1);
    EXPECT_EQ(events_.Count("ConnectionOpened"), 1);
    EXPECT_EQ(events_.Count("MessageReceived"), 0);
    EXPECT_EQ(second.disconnects.load(), 0);

    client_->Disconnect(false);
    EXPECT_EQ(events_.Count("ConnectionClosed"), 1) << "Disconnect(false) raises nothing";
    client_->Disconnect();
    EXPECT_EQ(events_.Count("ConnectionClosed"), 2);
}

// ---------------------------------------------------------------- UDP

struct UdpCloseCase {
    const char* name;
    bool established;
    std::vector<std::string> events;
    std::size_t webSocketsMade;
};
void PrintTo(const UdpCloseCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class BrivoClientUdpTest : public BrivoClientTest, public ::testing::WithParamInterface<UdpCloseCase> {
protected:
    void SetUp() override { Configure(true); }
};

TEST_P(BrivoClientUdpTest, ClosedUdpLinkFallsBackOnlyWhenItNeverGotEstablished) {
    const UdpCloseCase& c = GetParam();
    MakeClient();
    client_->Connect();
    ASSERT_TRUE(kcp_);
    EXPECT_EQ(kcp_->connects.load(), 1);
    EXPECT_EQ(WebSocketCount(), 0u);
    if (c.established) {
        FromWorker([&] { kcp_->Open(); });
        EXPECT_TRUE(client_->UdpClientConnected());
        FromWorker([&] { kcp_->Close(); });
    } else {
        FromWorker([&] { kcp_->FailBeforeHandshake(); });
    }
    EXPECT_EQ(events_.Order(), c.events);
    ASSERT_EQ(WebSocketCount(), c.webSocketsMade);
    if (c.webSocketsMade) {
        EXPECT_EQ(WebSocket().connects.load(), 1);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Closes, BrivoClientUdpTest,
    ::testing::Values(UdpCloseCase{"BeforeHandshake", false, {"UdpConnectionFailed"}, 1},
                      UdpCloseCase{"AfterHandshake", true, {"ConnectionOpened", "UdpConnectionFailed", "ConnectionClosed"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(BrivoClientUdpTest, DisconnectOverUdpClosesOnceAndRequestsGoOverUdp) {
    MakeClient();
    client_->Connect();
    FromWorker([&] { kcp_->Open(); });
    ASSERT_TRUE(client_->Connected());
    EXPECT_EQ(client_->SendRequest("attr.getAll", nullptr), 1);
    EXPECT_EQ(kcp_->Sent().size(), 1u);

    client_->Disconnect();  // the fake reports its close from inside its Disconnect
    EXPECT_EQ(events_.Order(), (std::vector<std::string>{"ConnectionOpened", "ConnectionClosed"}));
    EXPECT_EQ(WebSocketCount(), 0u);

    // The KCP transport is kept: the next attempt uses it again.
    auto first = kcp_;
    client_->Connect();
    EXPECT_EQ(kcp_, first);
    EXPECT_EQ(first->connects.load(), 2);
}

TEST_F(BrivoClientUdpTest, WithoutAKcpTransportTheUdpAttemptFallsBackToTheWebSocket) {
    MakeClient(false);
    client_->Connect();
    ASSERT_TRUE(WaitPumping([&] { return WebSocketCount() == 1; }));
    EXPECT_EQ(WebSocket().connects.load(), 1);
    EXPECT_EQ(events_.Order(), (std::vector<std::string>{"UdpConnectionFailed"}));
    WebSocket().Open();
    EXPECT_TRUE(client_->WebSocketConnected());
    EXPECT_FALSE(client_->UdpClientConnected());
}

TEST_F(BrivoClientUdpTest, ThrowingUdpFailureHandlerIsNotReportedAndTheFallbackGoesOn) {
    MakeClient();
    client_->UdpConnectionFailed.Add(Event<>::Make(this, "boom", [] { throw std::runtime_error("boom"); }));
    client_->Connect();
    FromWorker([&] { kcp_->FailBeforeHandshake(); });
    EXPECT_TRUE(tracker_->Errors().empty());
    ASSERT_EQ(WebSocketCount(), 1u);
    EXPECT_EQ(WebSocket().connects.load(), 1);
}

// ---------------------------------------------------------------- timing

TEST_F(BrivoClientTest, MeasuresConnectionTimeAndServerReactionOnTheClock) {
    MakeClient();
    client_->Connect();
    clock_->Advance(120ms);
    WebSocket().Open();
    EXPECT_EQ(Analytics::ConnectionEstablishmentTime(), 120ms);

    int id = client_->SendRequest("attr.getAll", nullptr);
    clock_->Advance(250ms);
    WebSocket().Deliver(Reply("attr.getAll", id, "ok"));
    EXPECT_EQ(client_->ServerReaction(), 250ms);
    // A push after the reply does not move it.
    clock_->Advance(400ms);
    WebSocket().Deliver(Reply("attr.changed", 0, "ok"));
    EXPECT_EQ(client_->ServerReaction(), 250ms);
}

TEST_F(BrivoClientUdpTest, UdpConnectionTimeIsTheHandshakeTime) {
    MakeClient();
    client_->Connect();
    clock_->Advance(80ms);
    kcp_->Open();
    EXPECT_EQ(Analytics::UdpConnectionTime(), 80ms);
    EXPECT_EQ(Analytics::ConnectionEstablishmentTime(), 80ms);
}

// ---------------------------------------------------------------- response monitor

TEST_F(BrivoClientTest, UnansweredRequestIsReportedOnceAfterMoreThanThreeSeconds) {
    ConnectOpen();
    int id = client_->SendRequest("attr.set", nullptr);
    ASSERT_TRUE(clock_->WaitForSleepers(1));
    StepSeconds(3);
    EXPECT_TRUE(Reports("Response not found").empty()) << "3000 ms exactly is not late";
    StepSeconds(3);
    auto reports = Reports("Response not found");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].snapshot->SafeGetValue<int>("request_id", 0), id);
    EXPECT_EQ(reports[0].snapshot->SafeGetString("message_type"), "attr.set");
    EXPECT_EQ(reports[0].thread, std::this_thread::get_id());

    // Its late reply, even of another type, is no longer compared.
    WebSocket().Deliver(Reply("attr.get", id, "ok"));
    EXPECT_TRUE(Reports("Wrong response type").empty());
}

TEST_F(BrivoClientTest, TheWaitForAReplyCountsFromWhenTheRequestLeftForTheSocket) {
    ConnectOpen();
    int id = client_->SendRequest("attr.set", nullptr);
    ASSERT_TRUE(clock_->WaitForSleepers(1));
    StepSeconds(2);  // queued behind other messages for 2 s
    WebSocket().LeaveForSocket(WebSocket().LastSent());
    StepSeconds(3);
    EXPECT_TRUE(Reports("Response not found").empty()) << "3000 ms after it left is not late";
    StepSeconds(1);
    auto reports = Reports("Response not found");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].snapshot->SafeGetValue<int>("request_id", 0), id);

    // A message that leaves after its reply came is not monitored again.
    int answered = client_->SendRequest("attr.get", nullptr);
    WebSocket().Deliver(Reply("attr.get", answered, "ok"));
    WebSocket().LeaveForSocket(WebSocket().LastSent());
    StepSeconds(5);
    EXPECT_EQ(Reports("Response not found").size(), 1u);
}

TEST_F(BrivoClientTest, ReplyBeforeTheScanAndLoginAndPushesAreNeverReported) {
    ConnectOpen();
    client_->SendRequest("user.login", nullptr);
    int id = client_->SendRequest("attr.getAll", nullptr);
    ASSERT_TRUE(clock_->WaitForSleepers(1));
    StepSeconds(3);
    clock_->Advance(500ms);
    WebSocket().Deliver(Reply("attr.getAll", id, "ok"));  // 3500 ms: late, but before the scan
    WebSocket().Deliver(Reply("attr.changed", 77, "ok"));  // a number never sent
    ASSERT_TRUE(WaitPumping([&] { return clock_->Sleepers() >= 1; }));
    StepSeconds(5);
    EXPECT_TRUE(Reports("Response not found").empty());
    EXPECT_TRUE(Reports("Wrong response type").empty());
    EXPECT_EQ(events_.Count("MessageReceived"), 2);
}

TEST_F(BrivoClientTest, ReplyOfAnotherTypeIsReportedAndStillDelivered) {
    ConnectOpen();
    int id = client_->SendRequest("attr.set", nullptr);
    WebSocket().Deliver(Reply("vars.getAll", id, "ok"));
    auto reports = Reports("Wrong response type");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].snapshot->SafeGetValue<int>("request_id", 0), id);
    EXPECT_EQ(reports[0].snapshot->SafeGetString("request_type"), "attr.set");
    EXPECT_EQ(reports[0].snapshot->SafeGetString("response_type"), "vars.getAll");
    EXPECT_EQ(events_.Count("MessageReceived"), 1);
}

TEST_F(BrivoClientTest, RequestsPendingAtDisconnectAreForgotten) {
    ConnectOpen();
    client_->SendRequest("attr.set", nullptr);
    ASSERT_TRUE(clock_->WaitForSleepers(1));
    client_->Disconnect();
    ASSERT_TRUE(WaitPumping([&] { return clock_->Sleepers() == 0; }));

    // A new connection starts a new monitoring loop; the old request stays unreported.
    client_->Connect();
    WebSocket().Open();
    int id = client_->SendRequest("vars.getAll", nullptr);
    ASSERT_TRUE(clock_->WaitForSleepers(1));
    StepSeconds(5);
    auto reports = Reports("Response not found");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].snapshot->SafeGetValue<int>("request_id", 0), id);
}

// ---------------------------------------------------------------- logs

TEST_F(BrivoClientTest, LoggedRequestsAndRepliesLeaveOutSecretsAtAnyDepth) {
    ConnectOpen();
    LogCapture log;
    auto data = BrivoObject::Create({{"login", "dev-visible"}, {"auth", "auth-secret-1"}});
    data->Set("nested", BrivoObject::Create({{"password", "password-secret-2"}}));
    data->Set("list", std::make_shared<BrivoList>(BrivoList{BrivoObject::Create({{"authInt", "authint-secret-3"}})}));
    int id = client_->SendRequest("user.login", data);
    auto replyData = BrivoObject::Create({{"connectionID", "conn-visible"}});
    replyData->Set("account", BrivoObject::Create({{"password", "password-secret-4"}, {"ckey", "ckey-secret-5"}}));
    WebSocket().Deliver(Reply("user.login", id, "ok", replyData));

    const std::string all = log.All();
    EXPECT_TRUE(log.Contains("[BrivoClient] SendRequest - ")) << all;
    EXPECT_TRUE(log.Contains("ProcessMessage - " + std::to_string(id) + " - user.login ok")) << all;
    EXPECT_NE(all.find("dev-visible"), std::string::npos);
    EXPECT_NE(all.find("conn-visible"), std::string::npos);
    for (const char* secret : {CLIENT_KEY, "auth-secret-1", "password-secret-2", "authint-secret-3",
                               "password-secret-4", "ckey-secret-5"}) {
        EXPECT_EQ(all.find(secret), std::string::npos) << secret << " in " << all;
    }
    // What goes to the server keeps its values.
    auto sent = DataOf(WebSocket().LastSent());
    EXPECT_EQ(sent->SafeGetString("auth"), "auth-secret-1");
    EXPECT_EQ(sent->SafeGetString("ckey"), CLIENT_KEY);
}

// Runs only in a process where the configuration was never set up (ctest runs each test alone).
TEST(BrivoClientNoDebugIdTest, RequestAfterLoginWithoutDataStaysWithoutData) {
    if (BrivoConfig::DebugId()) GTEST_SKIP() << "a debug id was set up earlier in this process";
    EngineLog::SetEcho(false);
    Dispatcher::Main().BindToCurrentThread();
    std::shared_ptr<FakeTransport> transport;
    BrivoClient::Options options;
    options.webSocketFactory = [&] {
        transport = std::make_shared<FakeTransport>();
        return std::make_shared<WebSocketSide<FakeTransport>>(transport);
    };
    auto client = BrivoClient::Create(std::move(options));
    client->Connect();
    ASSERT_TRUE(transport);
    transport->Open();
    client->SendRequest("user.login", nullptr);
    EXPECT_EQ(DataOf(transport->LastSent())->Count(), 1u) << "only ckey before login";
    transport->Deliver(Reply("user.login", 1, "ok"));
    ASSERT_TRUE(client->LoggedIn());
    client->SendRequest("attr.getAll", nullptr);
    EXPECT_EQ(transport->LastSent()->Find("data"), nullptr);
    client->Disconnect(false);
}

}  // namespace
}  // namespace Corvel::Brivo
