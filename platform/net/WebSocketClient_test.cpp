/*
 * Checks the client's contract against a live WebSocketPeer: event order and thread, ends of a
 * connection, failed openings, the size limit, pings, disposal and TLS. Client callbacks run on
 * the I/O thread and store what they get in a Recorder or PingResult under a mutex, while the test
 * thread blocks on the matching condition variable and then asserts. Handlers are attached before
 * ConnectAsync, and tests in which the peer pushes, closes or drops first wait until the peer
 * counts the connection as open. Pong limits run on a ManualClock that a test advances by hand,
 * whereas WAIT limits in real time how long a wait can hang.
 */
#include "platform/net/WebSocketClient.h"

#include "platform/runtime/EngineLog.h"
#include "tests/peers/TestCertificates.h"
#include "tests/peers/WebSocketPeer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <set>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace {

using Corvel::ManualClock;
using Corvel::WebSocketClient;
using Corvel::WebSocketClientOptions;
using Corvel::Peers::Bytes;
using Corvel::Peers::PeerRefusal;
using Corvel::Peers::WebSocketPeer;
using namespace std::chrono_literals;

// Waits return as soon as their condition holds, so a generous value costs time only in a failing
// test.
constexpr auto WAIT = 5s;  // bound on waiting for network events, not a rule under test

// Records a client's events in order, with the thread each came on.
class Recorder {
public:
    // The handlers capture this, so the recorder has to outlive the client's last callback. The
    // fixture's recorder does, because the client is a local of the test body and is destroyed
    // first. A test that calls SetOn* afterwards takes that event away from the recorder.
    void Attach(WebSocketClient& client) {
        client.SetOnOpen([this] { Add("open"); });
        client.SetOnMessage([this](Bytes bytes) {
            std::lock_guard lock(mutex_);
            messages_.push_back(bytes);
            AddLocked("message");
        });
        client.SetOnClose([this](std::uint16_t code, const std::string& reason) {
            std::lock_guard lock(mutex_);
            // The details are stored under the same lock as the event name, so once
            // WaitFor("close") succeeds, Close() holds a value and may be dereferenced.
            close_ = std::make_pair(code, reason);
            AddLocked("close");
        });
        client.SetOnError([this](const std::string& message) {
            std::lock_guard lock(mutex_);
            error_ = message;
            AddLocked("error");
        });
    }

    // The predicate runs with mutex_ held, so it must read the fields directly: calling Events()
    // or another accessor from it would lock the same non-recursive mutex twice. It is tested
    // before sleeping, so something already recorded is found at once. The result is false when
    // WAIT runs out.
    template <class Pred>
    bool WaitUntil(Pred pred) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, WAIT, [&] { return pred(*this); });
    }
    // Searches the whole history, so an event recorded before the call counts too; a second event
    // of the same name cannot be awaited this way.
    bool WaitFor(const std::string& event) {
        return WaitUntil([&](const Recorder& r) { return std::count(r.events_.begin(), r.events_.end(), event) > 0; });
    }
    bool WaitForMessages(std::size_t n) {
        return WaitUntil([&](const Recorder& r) { return r.messages_.size() >= n; });
    }

    // The accessors return copies, so a test can examine them while the I/O thread goes on
    // appending. Two calls may therefore see different states.
    std::vector<std::string> Events() const {
        std::lock_guard lock(mutex_);
        return events_;
    }
    std::vector<Bytes> Messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    std::optional<std::pair<std::uint16_t, std::string>> Close() const {
        std::lock_guard lock(mutex_);
        return close_;
    }
    std::string Error() const {
        std::lock_guard lock(mutex_);
        return error_;
    }
    std::set<std::thread::id> Threads() const {
        std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    // For handlers that store nothing but the name. Those that already hold mutex_ must use
    // AddLocked instead.
    void Add(const std::string& event) {
        std::lock_guard lock(mutex_);
        AddLocked(event);
    }
    // The caller holds mutex_. It runs inside the client's callback, so the thread id taken here
    // is that of the thread delivering the event.
    void AddLocked(const std::string& event) {
        events_.push_back(event);
        threads_.insert(std::this_thread::get_id());
        changed_.notify_all();
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> events_;
    std::vector<Bytes> messages_;
    std::optional<std::pair<std::uint16_t, std::string>> close_;
    std::string error_;
    std::set<std::thread::id> threads_;
};

// Waits for one ping answer.
struct PingResult {
    std::mutex mutex;
    std::condition_variable changed;
    std::optional<bool> value;

    // The callback captures this, so the object must stay alive until the answer has come or the
    // client is disposed. Notifying with the lock held keeps a woken Wait() from returning, and
    // its caller from destroying the object, before notify_all is done.
    WebSocketClient::PingCallback Callback() {
        return [this](bool pong) {
            std::lock_guard lock(mutex);
            value = pong;
            changed.notify_all();
        };
    }
    // Has three outcomes: true, false, or empty when no answer came within WAIT. Comparing the
    // result with false therefore fails on a missing answer instead of taking it for a negative
    // one.
    std::optional<bool> Wait() {
        std::unique_lock lock(mutex);
        changed.wait_for(lock, WAIT, [&] { return value.has_value(); });
        return value;
    }
    // Does not block; an empty result means that the callback has not run so far.
    std::optional<bool> Peek() {
        std::lock_guard lock(mutex);
        return value;
    }
};

// Takes ints so that tests can list bytes without casts; a value above 255 keeps only its low
// eight bits, so 0x1FF would become 0xFF.
Bytes Of(std::initializer_list<int> values) {
    Bytes out;
    for (int v : values) out.push_back(static_cast<std::uint8_t>(v));
    return out;
}

class WebSocketClientTest : public ::testing::Test {
protected:
    void SetUp() override { Corvel::EngineLog::SetEcho(false); }

    // Connects and returns after the open event. A null clock is replaced by the fixture's, so a
    // test may fill in other options and leave that one out. It uses EXPECT because googletest's
    // ASSERT macros need a void function; after a failure here the test body carries on with a
    // client that is not open.
    std::unique_ptr<WebSocketClient> Open(const std::string& url, WebSocketClientOptions options = {}) {
        if (!options.clock) options.clock = clock_;
        auto client = std::make_unique<WebSocketClient>(url, std::move(options));
        recorder_.Attach(*client);
        EXPECT_TRUE(client->ConnectAsync());
        EXPECT_TRUE(recorder_.WaitFor("open")) << recorder_.Error();
        return client;
    }

    // Shared with the client, so the test can move the time its pong limit is measured on.
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
    WebSocketPeer peer_;
    Recorder recorder_;
};

TEST_F(WebSocketClientTest, SendsInOrderAndReceivesEchoesOnItsOwnThread) {
    peer_.SetEcho(true);
    auto client = Open(peer_.Url("/socket?x=1"));
    EXPECT_TRUE(client->IsOpen());
    EXPECT_FALSE(client->ConnectAsync()) << "a client connects once";

    // The sizes matter here: an empty message, tiny ones, and 70000 bytes, which is more than the
    // 65535 that a 16-bit WebSocket frame length can express.
    std::vector<Bytes> sent = {Of({}), Of({0x01}), Of({0x82, 0xA1, 0x74, 0x01}), Bytes(70000, 0x5A)};
    // Adds lengths 0, 37, 74 and so on up to 49 * 37 = 1813, which makes 54 messages in all. They
    // pass the 125-byte bound of the shortest length form between i = 3 (111) and i = 4 (148).
    // Each is filled with its own index, so swapped messages would not compare equal.
    for (int i = 0; i < 50; ++i) sent.push_back(Bytes(static_cast<std::size_t>(i * 37), static_cast<std::uint8_t>(i)));
    for (const auto& message : sent) ASSERT_TRUE(client->Send(std::span<const std::uint8_t>(message)));

    ASSERT_TRUE(peer_.WaitForFrames(sent.size()));
    auto frames = peer_.Frames();
    ASSERT_EQ(frames.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(frames[i].bytes, sent[i]) << "frame " << i;
        EXPECT_TRUE(frames[i].binary);
        if (i > 0) {
            // Equal times are allowed, since two frames may arrive within one tick of the clock.
            EXPECT_GE(frames[i].arrivedAt, frames[i - 1].arrivedAt);
        }
    }
    ASSERT_TRUE(recorder_.WaitForMessages(sent.size()));
    EXPECT_EQ(recorder_.Messages(), sent);

    // A code other than the default 1000 shows that the caller's value really travels to the peer
    // and back.
    client->CloseAsync(4000, "bye");
    // The client must have left the Open state when CloseAsync returns, although the handshake may
    // still be under way; Closed is checked only after the close event.
    EXPECT_FALSE(client->IsOpen());
    EXPECT_FALSE(client->Send(Of({1}))) << "nothing is accepted after CloseAsync";
    ASSERT_TRUE(recorder_.WaitFor("close"));
    EXPECT_EQ(recorder_.Close()->first, 4000) << "the peer's answer echoes the code";
    // The peer notes the close on its own side, independently of the client's event, so wait for
    // it before indexing its list.
    ASSERT_TRUE(peer_.WaitForClientCloses(1));
    EXPECT_EQ(peer_.ClientCloses()[0].code, 4000);
    EXPECT_EQ(peer_.ClientCloses()[0].reason, "bye");
    EXPECT_EQ(client->GetState(), WebSocketClient::State::Closed);

    auto events = recorder_.Events();
    // Guards front() and back(), which are undefined on an empty vector.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events.front(), "open");
    EXPECT_EQ(events.back(), "close");
    EXPECT_EQ(std::count(events.begin(), events.end(), "error"), 0);
    ASSERT_EQ(recorder_.Threads().size(), 1u) << "every event comes on the client's one I/O thread";
    EXPECT_NE(*recorder_.Threads().begin(), std::this_thread::get_id());
}

TEST_F(WebSocketClientTest, CallbacksMayCallTheClientBack) {
    // A callback run under the client's lock would deadlock here.
    peer_.SetEcho(true);
    WebSocketClient client(peer_.Url(), WebSocketClientOptions{clock_});
    // Attach has to come before the two setters below, or it would overwrite their handlers. The
    // recorder keeps close and error. The chain is then: open sends {7, 7}, the echo triggers the
    // message handler, that one closes with "done", and the close event releases the test thread.
    recorder_.Attach(client);
    client.SetOnOpen([&] { EXPECT_TRUE(client.Send(Of({7, 7}))); });
    std::atomic<bool> echoed{false};
    client.SetOnMessage([&](Bytes bytes) {
        EXPECT_EQ(bytes, Of({7, 7}));
        EXPECT_TRUE(client.IsOpen());
        echoed = true;
        client.CloseAsync(1000, "done");
    });
    ASSERT_TRUE(client.ConnectAsync());
    ASSERT_TRUE(recorder_.WaitFor("close"));
    EXPECT_TRUE(echoed);
    ASSERT_TRUE(peer_.WaitForClientCloses(1));
    EXPECT_EQ(peer_.ClientCloses()[0].reason, "done");
}

TEST_F(WebSocketClientTest, ReportsOpeningTimings) {
    auto client = Open(peer_.Url());
    auto timings = client->GetTimings();
    EXPECT_GT(timings.tcpConnect.count(), 0);
    EXPECT_EQ(timings.tlsHandshake.count(), 0) << "no TLS on ws://";
    EXPECT_GT(timings.webSocketHandshake.count(), 0);
}

TEST_F(WebSocketClientTest, DeliversWhatThePeerPushesInArrivalOrder) {
    auto client = Open(peer_.Url());
    // The open event speaks for the client's side only; this waits until the peer counts the
    // connection as open too, before it is asked to push.
    ASSERT_TRUE(peer_.WaitForOpenConnections(1));
    // The client passes payloads on untouched: the compressed frame has to come out still
    // compressed, byte for byte.
    std::vector<Bytes> pushed = {Of({}), Of({0xC0}), Corvel::Peers::EncodeMsgPack(42),
                                 Corvel::Peers::CompressedFrame(Corvel::Peers::EncodeMap({{"t", "x"}}))};
    for (const auto& frame : pushed) ASSERT_TRUE(peer_.Push(frame));
    ASSERT_TRUE(peer_.PushText("text frames arrive as bytes too"));
    ASSERT_TRUE(recorder_.WaitForMessages(pushed.size() + 1));
    auto received = recorder_.Messages();
    // The last message is the text frame, which is not in pushed; it is taken off for this
    // comparison and checked separately below.
    received.pop_back();
    EXPECT_EQ(received, pushed);
    std::string text = "text frames arrive as bytes too";
    EXPECT_EQ(recorder_.Messages().back(), Bytes(text.begin(), text.end()));
}

TEST_F(WebSocketClientTest, PeerDecodesCompressedAndPlainFramesWithItsOwnCodecs) {
    auto client = Open(peer_.Url());
    Bytes plain = Corvel::Peers::EncodeMap({{"t", "user.login"}, {"id", 3}});
    ASSERT_TRUE(client->Send(plain));
    ASSERT_TRUE(client->Send(Corvel::Peers::CompressedFrame(plain)));
    ASSERT_TRUE(client->Send(Of({0xAA, 0xBB, 0x00, 0x01})));  // marked compressed, not deflate
    ASSERT_TRUE(peer_.WaitForFrames(3));
    auto frames = peer_.Frames();
    // Frames 0 and 1 carry the same map, once plain and once compressed, so they must decode alike
    // and differ only in the compressed flag.
    for (int i : {0, 1}) {
        ASSERT_TRUE(frames[i].IsMap()) << frames[i].Text();
        EXPECT_EQ(frames[i].Find("t")->as<std::string>(), "user.login");
        EXPECT_EQ(frames[i].Find("id")->as<int>(), 3);
    }
    EXPECT_FALSE(frames[0].compressed);
    EXPECT_TRUE(frames[1].compressed);
    EXPECT_TRUE(frames[2].compressed);
    // The peer records a frame it cannot decode, with the error text in place of a value, so the
    // frame still counts towards WaitForFrames(3).
    EXPECT_EQ(frames[2].decoded, nullptr);
    EXPECT_FALSE(frames[2].decodeError.empty());
}

TEST_F(WebSocketClientTest, SendBeforeOpenIsRefused) {
    WebSocketClient client(peer_.Url(), WebSocketClientOptions{clock_});
    EXPECT_FALSE(client.Send(Of({1})));
    EXPECT_FALSE(client.IsOpen());
    EXPECT_EQ(client.GetState(), WebSocketClient::State::Idle);
}

// ---- ends of a connection

struct EndCase {
    // Becomes part of the test's name, so it must be unique in its suite and consist of letters,
    // digits or underscores.
    const char* name;
    std::function<void(WebSocketPeer&)> act;
    std::uint16_t code;
    const char* reason;  // exact, or null for "any"
    // Whether an error event has to come right before the close event.
    bool error;
};

class WebSocketClientEndTest : public WebSocketClientTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(WebSocketClientEndTest, EndsWithOneCloseEvent) {
    const auto& c = GetParam();
    auto client = Open(peer_.Url());
    ASSERT_TRUE(peer_.WaitForOpenConnections(1));
    c.act(peer_);
    ASSERT_TRUE(recorder_.WaitFor("close"));
    auto close = recorder_.Close();
    EXPECT_EQ(close->first, c.code);
    if (c.reason) {
        EXPECT_EQ(close->second, c.reason);
    }
    auto events = recorder_.Events();
    std::vector<std::string> expected = c.error ? std::vector<std::string>{"open", "error", "close"}
                                                : std::vector<std::string>{"open", "close"};
    // The whole list is compared, so a missing error event fails the test just as an extra event
    // before the close does.
    EXPECT_EQ(events, expected);
    EXPECT_FALSE(client->IsOpen());
    PingResult ping;
    client->Ping(ping.Callback());
    EXPECT_EQ(ping.Wait(), false) << "a closed client answers pings with false";
}

// In the first two rows the peer sends a close frame, whose code and reason must come through
// unchanged and without an error event. In the last two the connection ends without one, which
// gives an error event and code 1006 with no fixed reason text.
INSTANTIATE_TEST_SUITE_P(
    Ends, WebSocketClientEndTest,
    ::testing::Values(EndCase{"PeerCloses", [](WebSocketPeer& p) { p.Close(4001, "server bye"); }, 4001, "server bye", false},
                      EndCase{"PeerClosesWithoutReason", [](WebSocketPeer& p) { p.Close(1000, ""); }, 1000, "", false},
                      EndCase{"PeerDropsTcp", [](WebSocketPeer& p) { p.Drop(); }, 1006, nullptr, true},
                      EndCase{"PeerStops", [](WebSocketPeer& p) { p.Stop(); }, 1006, nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- failures to open

struct RefusalCase {
    const char* name;
    PeerRefusal refusal;
    const char* url;  // null: the peer's own address
    // Looked for anywhere in the error text; it tells which step failed, while the rest of the
    // message may vary.
    const char* errorFragment;
};

class WebSocketClientRefusalTest : public WebSocketClientTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(WebSocketClientRefusalTest, FailsWithErrorThenCloseAndNeverOpens) {
    const auto& c = GetParam();
    peer_.SetRefusal(c.refusal);
    // Built directly and not with Open(), which expects the open event that must not come here.
    WebSocketClient client(c.url ? std::string(c.url) : peer_.Url(), WebSocketClientOptions{clock_});
    recorder_.Attach(client);
    // True even for a malformed URL: the return value only says that the attempt has started, and
    // the failure arrives as events.
    ASSERT_TRUE(client.ConnectAsync());
    ASSERT_TRUE(recorder_.WaitFor("close"));
    EXPECT_EQ(recorder_.Events(), (std::vector<std::string>{"error", "close"}));
    EXPECT_EQ(recorder_.Close()->first, WebSocketClient::CLOSE_ABNORMAL);
    EXPECT_NE(recorder_.Error().find(c.errorFragment), std::string::npos) << recorder_.Error();
    EXPECT_FALSE(client.IsOpen());
    EXPECT_FALSE(client.Send(Of({1})));
}

// The first three rows fail at the peer's own address, each at the step its refusal breaks. The
// last three leave the peer willing and fail on the URL itself; 99999, for example, is above
// 65535, the highest TCP port.
INSTANTIATE_TEST_SUITE_P(
    Refusals, WebSocketClientRefusalTest,
    ::testing::Values(RefusalCase{"ConnectionRefused", PeerRefusal::NotListening, nullptr, "Connect failed"},
                      RefusalCase{"TcpDroppedAtOnce", PeerRefusal::DropTcp, nullptr, "WebSocket handshake failed"},
                      RefusalCase{"UpgradeDeclined", PeerRefusal::RejectHandshake, nullptr, "WebSocket handshake failed"},
                      RefusalCase{"NotAWebSocketUrl", PeerRefusal::None, "http://127.0.0.1:1/", "scheme"},
                      RefusalCase{"NoHost", PeerRefusal::None, "ws:///path", "Invalid WebSocket URL"},
                      RefusalCase{"BadPort", PeerRefusal::None, "ws://127.0.0.1:99999/", "Invalid port"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WebSocketClientTest, PeerAcceptsAgainAfterRefusing) {
    // Nobody connects between the two calls, so this checks the peer itself: a refusal can be
    // taken back and leaves no trace.
    peer_.SetRefusal(PeerRefusal::NotListening);
    peer_.SetRefusal(PeerRefusal::None);
    auto client = Open(peer_.Url());
    EXPECT_TRUE(peer_.WaitForConnections(1));
}

TEST_F(WebSocketClientTest, CloseWhileConnectingAbortsWithoutOpening) {
    WebSocketClient client(peer_.Url(), WebSocketClientOptions{clock_});
    recorder_.Attach(client);
    ASSERT_TRUE(client.ConnectAsync());
    client.CloseAsync(1000, "never mind");
    ASSERT_TRUE(recorder_.WaitFor("close"));
    // Giving up is not a failure, so there is no error event. The code is still 1006 and not the
    // 1000 passed in, because no close frame was exchanged.
    EXPECT_EQ(recorder_.Events(), std::vector<std::string>{"close"});
    EXPECT_EQ(recorder_.Close()->first, WebSocketClient::CLOSE_ABNORMAL);
}

// ---- frame size limit

struct SizeCase {
    std::size_t frameBytes;
    bool accepted;
};

class WebSocketClientSizeTest : public WebSocketClientTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(WebSocketClientSizeTest, MessagesAboveTheLimitFailTheConnection) {
    constexpr std::size_t LIMIT = 4096;
    WebSocketClientOptions options;
    options.maxMessageBytes = LIMIT;
    // options.clock is still null here, so Open() fills in the manual clock.
    auto client = Open(peer_.Url(), options);
    ASSERT_TRUE(peer_.WaitForOpenConnections(1));
    peer_.Push(Bytes(GetParam().frameBytes, 0x11));
    // A second frame serves both outcomes: after an accepted one it shows that the connection
    // carries on, after an oversized one that nothing more is delivered. The results of Push are
    // ignored, because the client may already have dropped the connection.
    peer_.Push(Of({2}));
    if (GetParam().accepted) {
        ASSERT_TRUE(recorder_.WaitForMessages(2));
        EXPECT_EQ(recorder_.Messages()[0].size(), GetParam().frameBytes);
        EXPECT_TRUE(client->IsOpen());
        return;
    }
    ASSERT_TRUE(recorder_.WaitFor("close"));
    EXPECT_EQ(recorder_.Events(), (std::vector<std::string>{"open", "error", "close"}));
    EXPECT_EQ(recorder_.Close()->first, WebSocketClient::CLOSE_TOO_BIG);
    EXPECT_TRUE(recorder_.Messages().empty()) << "nothing after the oversized frame is delivered";
    // The peer is not asked whether it saw the 1009 frame: the client drops TCP right after it,
    // and with bytes still unread on its side that drop is a reset, which may discard the frame.
}

// The limit is inclusive: 4096 bytes pass and 4097 is the first size to fail. 200000 covers a
// message far beyond the limit.
INSTANTIATE_TEST_SUITE_P(Sizes, WebSocketClientSizeTest,
                         ::testing::Values(SizeCase{4096, true}, SizeCase{4097, false}, SizeCase{200000, false}),
                         [](const auto& info) { return "Bytes" + std::to_string(info.param.frameBytes); });

TEST_F(WebSocketClientTest, DefaultLimitTakesLargeMessages) {
    auto client = Open(peer_.Url());
    ASSERT_TRUE(peer_.WaitForOpenConnections(1));
    // 3 MiB is well under the default limit of 32 MiB. The last byte differs from the rest, so a
    // message with a wrong tail does not compare equal.
    Bytes big(3 * 1024 * 1024, 0x33);
    big.back() = 0x44;
    peer_.Push(big);
    ASSERT_TRUE(recorder_.WaitForMessages(1));
    EXPECT_EQ(recorder_.Messages()[0], big);
}

// ---- ping

TEST_F(WebSocketClientTest, PingAnswersTrueWhenThePongComes) {
    auto client = Open(peer_.Url());
    PingResult ping;
    client->Ping(ping.Callback());
    EXPECT_EQ(ping.Wait(), true);
    EXPECT_EQ(peer_.PingsReceived(), 1);
    PingResult second;
    client->Ping(second.Callback());
    EXPECT_EQ(second.Wait(), true);
    // nullptr makes an empty std::function, which throws when called, so the client has to check
    // it before answering. That the ping really went out shows in the peer's count reaching three.
    client->Ping(nullptr);  // a ping without a callback is fine
    EXPECT_TRUE(peer_.WaitForPings(3));
}

TEST_F(WebSocketClientTest, PingAnswersFalseWhenNoPongWithinTheLimit) {
    auto client = Open(peer_.Url());
    ASSERT_TRUE(peer_.WaitForOpenConnections(1));
    // A peer that does not read never sees the ping, so no pong can come.
    peer_.SetReading(false);
    PingResult ping;
    client->Ping(ping.Callback());
    // The limit must be waiting on the clock before time moves. Had Advance run first, the
    // deadline would be counted from the later time and the steps below would fall short of it.
    ASSERT_TRUE(clock_->WaitForSleepers(1)) << "the pong limit waits on the injected clock";
    // Moves to 4999 ms, one short of the limit; the later step of 1 ms reaches exactly 5000.
    clock_->Advance(WebSocketClient::PONG_TIMEOUT_MS - 1ms);
    // Asks the clock whether the limit is still waiting, which does not depend on the I/O thread
    // having had time to run a callback.
    EXPECT_EQ(clock_->Sleepers(), 1);
    EXPECT_FALSE(ping.Peek().has_value()) << "still within the limit";
    clock_->Advance(1ms);
    EXPECT_EQ(ping.Wait(), false);
    EXPECT_TRUE(client->IsOpen()) << "a missing pong closes nothing";
    EXPECT_EQ(peer_.PingsReceived(), 0);

    // Reading again, the peer answers the next ping.
    peer_.SetReading(true);
    PingResult next;
    client->Ping(next.Callback());
    EXPECT_EQ(next.Wait(), true);
}

TEST_F(WebSocketClientTest, PingsPendingAtCloseAnswerFalse) {
    auto client = Open(peer_.Url());
    ASSERT_TRUE(peer_.WaitForOpenConnections(1));
    peer_.SetReading(false);
    PingResult ping;
    client->Ping(ping.Callback());
    ASSERT_TRUE(clock_->WaitForSleepers(1));
    // The clock is never advanced in this test, so the false can come only from the end of the
    // connection and not from the pong limit.
    peer_.Drop();
    EXPECT_EQ(ping.Wait(), false);
    ASSERT_TRUE(recorder_.WaitFor("close"));
}

TEST_F(WebSocketClientTest, PingBeforeOpenAnswersFalse) {
    WebSocketClient client(peer_.Url(), WebSocketClientOptions{clock_});
    PingResult ping;
    // ConnectAsync was never called, yet the callback must still be answered and not silently
    // dropped.
    client.Ping(ping.Callback());
    EXPECT_EQ(ping.Wait(), false);
}

// ---- disposal

TEST_F(WebSocketClientTest, DisposeWaitsForARunningCallbackAndStopsAllEvents) {
    auto client = Open(peer_.Url());
    ASSERT_TRUE(peer_.WaitForOpenConnections(1));
    std::mutex m;
    std::condition_variable cv;
    bool entered = false;
    std::atomic<bool> finished{false};
    std::atomic<int> calls{0};
    client->SetOnMessage([&](Bytes) {
        ++calls;
        {
            std::lock_guard lock(m);
            entered = true;
        }
        cv.notify_all();
        // Keeps the callback running long enough for Dispose to be called in the middle of it;
        // finished is set only at the very end, so it tells whether Dispose waited.
        std::this_thread::sleep_for(50ms);
        finished = true;
    });
    std::atomic<int> closes{0};
    client->SetOnClose([&](std::uint16_t, const std::string&) { ++closes; });
    peer_.Push(Of({1}));
    {
        // Without this wait Dispose might run before the callback has started, and the test would
        // not exercise the overlap.
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, WAIT, [&] { return entered; }));
    }
    // These frames follow behind the one whose callback is still running, so there is work left
    // that disposal has to cut off.
    for (int i = 0; i < 20; ++i) peer_.Push(Of({2}));
    client->Dispose();
    EXPECT_TRUE(finished) << "Dispose returned while a callback was still running";
    // The exact number is not asserted, only that it stops growing once Dispose has returned.
    int seen = calls;
    EXPECT_EQ(closes, 0) << "no close event after disposal";
    EXPECT_TRUE(peer_.WaitForClientCloses(1)) << "an open client closes normally on disposal";
    EXPECT_EQ(peer_.ClientCloses()[0].code, WebSocketClient::CLOSE_NORMAL);
    // The destructor calls Dispose a second time, which must do nothing more.
    client.reset();
    EXPECT_EQ(calls, seen);
}

TEST_F(WebSocketClientTest, DisposeWithAPeerThatNoLongerReadsIsBounded) {
    auto client = Open(peer_.Url());
    ASSERT_TRUE(peer_.WaitForOpenConnections(1));
    peer_.SetReading(false);
    PingResult ping;
    client->Ping(ping.Callback());
    // The manual clock stands still here, so only a limit in real time can end the wait for the
    // handshake.
    client.reset();  // the closing handshake cannot finish; the linger limit ends it
    EXPECT_FALSE(ping.Peek().has_value()) << "pending ping callbacks are dropped on disposal";
}

TEST_F(WebSocketClientTest, MayBeDestroyedFromItsOwnCallback) {
    auto client = std::make_unique<WebSocketClient>(peer_.Url(), WebSocketClientOptions{clock_});
    std::mutex m;
    std::condition_variable cv;
    bool destroyed = false;
    client->SetOnClose([&](std::uint16_t, const std::string&) {
        // Destroys the client while its own handler is running. The lines after it still use the
        // lambda's captures, so the implementation has to keep the running handler alive until it
        // returns.
        client.reset();
        std::lock_guard lock(m);
        destroyed = true;
        // Notified under the lock, so the test thread cannot leave its wait and destroy cv while
        // this call is still using it.
        cv.notify_all();
    });
    ASSERT_TRUE(client->ConnectAsync());
    ASSERT_TRUE(peer_.WaitForOpenConnections(1));
    // From here on the I/O thread may reset the client pointer at any moment, so the test thread
    // must not touch it again.
    peer_.Close(1000, "go");
    std::unique_lock lock(m);
    EXPECT_TRUE(cv.wait_for(lock, WAIT, [&] { return destroyed; }));
}

TEST_F(WebSocketClientTest, ReplacedHandlerIsNotCalled) {
    auto client = Open(peer_.Url());
    ASSERT_TRUE(peer_.WaitForOpenConnections(1));
    std::atomic<int> replaced{0};
    client->SetOnMessage([&](Bytes) { ++replaced; });
    // A null handler removes the previous one. The recorder's own message handler was already
    // replaced above, so no "message" may show up in its list either.
    client->SetOnMessage(nullptr);
    peer_.Push(Of({1}));
    // The close frame follows the message on the same connection, so once the close event is
    // recorded the message has been dealt with. That proves the handler was not called without
    // sleeping for some arbitrary time.
    peer_.Close(1000, "");
    ASSERT_TRUE(recorder_.WaitFor("close"));
    EXPECT_EQ(recorder_.Events(), (std::vector<std::string>{"open", "close"}));
    EXPECT_EQ(replaced, 0);
}

// ---- wss

struct TlsCase {
    const char* name;
    // True when the server's certificate is issued by the CA the client is told to trust.
    bool sameCa;
    // Names the certificate is issued for; the host in the URL must match one of them.
    std::vector<std::string> certificateNames;
    bool accepted;
    const char* errorFragment;
};

// Does not build on WebSocketClientTest, because each row needs a peer with a certificate of its
// own.
class WebSocketClientTlsTest : public ::testing::TestWithParam<TlsCase> {
protected:
    void SetUp() override { Corvel::EngineLog::SetEcho(false); }
};

TEST_P(WebSocketClientTlsTest, VerifiesTheServerCertificateAndName) {
    const auto& c = GetParam();
    Corvel::Peers::TestCertificateAuthority trusted("Trusted Test CA");
    Corvel::Peers::TestCertificateAuthority other("Other Test CA");
    auto issued = (c.sameCa ? trusted : other).Issue(c.certificateNames);
    WebSocketPeer peer(Corvel::Peers::WebSocketPeerOptions{issued.certificatePem, issued.privateKeyPem});
    peer.SetEcho(true);

    WebSocketClientOptions options;
    options.clock = std::make_shared<ManualClock>();
    // Only this CA is given to the client, so a certificate from the other one is properly issued
    // but has no chain to a trusted root.
    options.caFile = trusted.WriteCertificateFile();
    WebSocketClient client(peer.Url(), options);
    Recorder recorder;
    recorder.Attach(client);
    ASSERT_TRUE(client.ConnectAsync());
    if (!c.accepted) {
        ASSERT_TRUE(recorder.WaitFor("close"));
        EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"error", "close"}));
        EXPECT_NE(recorder.Error().find(c.errorFragment), std::string::npos) << recorder.Error();
        // The client must give up during the TLS handshake, before the peer gets to open a
        // WebSocket connection.
        EXPECT_EQ(peer.ConnectionsOpened(), 0);
        return;
    }
    ASSERT_TRUE(recorder.WaitFor("open")) << recorder.Error();
    EXPECT_GT(client.GetTimings().tlsHandshake.count(), 0);
    ASSERT_TRUE(client.Send(Of({9, 8, 7})));
    ASSERT_TRUE(recorder.WaitForMessages(1));
    EXPECT_EQ(recorder.Messages()[0], Of({9, 8, 7}));
    PingResult ping;
    client.Ping(ping.Callback());
    EXPECT_EQ(ping.Wait(), true);
    client.CloseAsync(1000, "tls bye");
    ASSERT_TRUE(recorder.WaitFor("close"));
    ASSERT_TRUE(peer.WaitForClientCloses(1));
    EXPECT_EQ(peer.ClientCloses()[0].reason, "tls bye");
}

// The second row shows that one matching name among several is enough. The last two break one
// condition each, the issuer and then the name, and both surface with the same verification text.
INSTANTIATE_TEST_SUITE_P(
    Certificates, WebSocketClientTlsTest,
    ::testing::Values(TlsCase{"TrustedCaAndAddress", true, {"127.0.0.1"}, true, ""},
                      TlsCase{"TrustedCaAmongOtherNames", true, {"game.example", "127.0.0.1"}, true, ""},
                      TlsCase{"OtherCa", false, {"127.0.0.1"}, false, "certificate verify failed"},
                      TlsCase{"WrongHostName", true, {"game.example"}, false, "certificate verify failed"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WebSocketClientTlsSetupTest, MissingCaFileFailsTheAttempt) {
    Corvel::EngineLog::SetEcho(false);
    WebSocketClientOptions options;
    options.caFile = "/nonexistent/ca.pem";
    // No peer is set up at this address, so a TCP connect would end in "Connect failed". Expecting
    // the TLS setup text therefore also checks that the CA file is loaded before connecting.
    WebSocketClient client("wss://127.0.0.1:1/", options);
    Recorder recorder;
    recorder.Attach(client);
    ASSERT_TRUE(client.ConnectAsync());
    ASSERT_TRUE(recorder.WaitFor("close"));
    EXPECT_EQ(recorder.Events(), (std::vector<std::string>{"error", "close"}));
    EXPECT_NE(recorder.Error().find("TLS setup failed"), std::string::npos) << recorder.Error();
}

}  // namespace
