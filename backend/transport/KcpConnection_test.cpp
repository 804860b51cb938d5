/*
 * Drives a KcpConnection by hand and checks its datagrams, states, events and log lines. The
 * fixture ties the connection to a scripted socket, a manual clock and a server-side KCP engine: a
 * test lets the server speak or moves the clock, calls Tick, then looks at what the handlers
 * recorded or what reached the server. Tables cover dispatch by header, joining of chunks and
 * malformed datagrams; separate tests cover time and size limits, batches, and the ways a
 * connection ends, with threads held at a gate where the order matters. The last two tests use a
 * real UDP loopback, with a server engine ticking on its own thread.
 */
#include "backend/transport/KcpConnection.h"

#include "backend/transport/TransportTestSupport.h"
#include "backend/transport/testing/KcpTestSupport.h"
#include "platform/runtime/EngineLog.h"
#include "platform/runtime/BytePool.h"
#include "platform/runtime/Clock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <future>
#include <mutex>
#include <thread>

using namespace Corvel;
using namespace Corvel::Brivo;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

namespace {

// First byte of a datagram. Bytes behind 1 go into the KCP engine, bytes behind 2 reach OnData
// without it.
constexpr std::uint8_t REL = 1;
constexpr std::uint8_t UNREL = 2;

using Corvel::Brivo::Testing::KcpServerEnd;
using Corvel::Brivo::Testing::ScriptedSocket;

// Gives position-dependent bytes, so that lost, swapped or shifted pieces show up in a comparison.
// With i * 7 alone the pattern would repeat after 256 bytes; the i / 251 term moves it by one at
// each multiple of 251. With seed 0, offset 0 holds 0 and offset 1171 holds 8197 + 4 = 8201, cut
// to 9, so two neighbouring full chunks differ.
Bytes Filled(std::size_t n, std::uint8_t seed = 0) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(seed + i * 7 + i / 251);
    return b;
}

// Content of a Chunk or CompressedChunk message. The header byte, 5 or 6, is not part of it and is
// handed to server.Send separately.
Bytes Chunk(std::uint8_t id, std::uint8_t index, std::uint8_t count, const Bytes& data) {
    Bytes b{id, index, count};
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

struct Received {
    // A copy, because the view given to OnData ends with the call.
    Bytes bytes;
    KcpChannel channel;
    bool compressed;
};

class KcpConnectionTest : public ::testing::Test {
protected:
    // These handlers belong to the connection built with the fixture. A test that puts a new
    // object into `connection` starts without them, so the counters and `received` stay still
    // unless it adds its own.
    void SetUp() override {
        EngineLog::SetEcho(false);
        connection->OnAuthenticated.Add(Event<>::Make(this, nullptr, [this] { ++authenticated; }));
        connection->OnData.Add(Event<KcpConnection::Bytes, KcpChannel, bool>::Make(
            this, nullptr, [this](KcpConnection::Bytes bytes, KcpChannel channel, bool compressed) {
                received.push_back({Bytes(bytes.begin(), bytes.end()), channel, compressed});
            }));
        connection->OnDisconnected.Add(Event<>::Make(this, nullptr, [this] { ++disconnected; }));
    }

    // Time since Connect, in the 32-bit milliseconds that the server's engine is updated with.
    std::uint32_t Ms() const { return static_cast<std::uint32_t>(clock->NowMs() - startMs); }

    // Goes as far as state Connected: completing the socket sends the handshake within the same
    // call, without a Tick. The clock stands still in between, so startMs is also the zero of the
    // connection's own time.
    void Connect(std::chrono::milliseconds timeout = 3000ms, std::chrono::milliseconds authTimeout = 5000ms) {
        connection->Connect("server.test", 7777, timeout, authTimeout);
        startMs = clock->NowMs();
        socket->Complete(true);
    }
    // One network-loop period: time moves 100 ms, the server answers, the client ticks.
    void Step(bool serverAnswers = true) {
        clock->Advance(100ms);
        if (serverAnswers) {
            // The server reads before the client ticks, so it gets what the previous tick sent. A
            // message therefore lands in fromClient one step, 100 ms, after it left.
            auto messages = server.Read();
            fromClient.insert(fromClient.end(), messages.begin(), messages.end());
            server.Update(Ms());
        }
        connection->Tick();
    }
    // The server first takes in the client's handshake, then answers with its own, and one Tick
    // delivers that answer. What the socket recorded up to then is dropped, so that later reads
    // start with the traffic of the test itself. The clock does not move here.
    void Authenticate() {
        Connect();
        server.Read();
        server.Send(1);
        connection->Tick();
        ASSERT_EQ(connection->State(), KcpState::Authenticated);
        socket->TakeSent();
    }
    // Messages the server got since the last call (after one flush of the client).
    // Pings are left out; the server acknowledges what it read, so the link stays alive.
    std::vector<Bytes> Flushed() {
        // Reliable data waits in the engine until an update finds its 10 ms interval over. Without
        // this step the Tick below could leave the messages queued and the server would read
        // nothing.
        clock->Advance(100ms);
        connection->Tick();
        std::vector<Bytes> messages;
        for (auto& m : server.Read())
            if (m != Bytes{2}) messages.push_back(std::move(m));
        server.Update(Ms());
        return messages;
    }

    // Declaration order counts from here on: the connection and the server end are built from
    // clock and socket, so those two must be initialised first.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<ScriptedSocket> socket = std::make_shared<ScriptedSocket>(ScriptedSocket::GateAt::Events);
    // The factory holds its own copy of the socket pointer. Assigning a new socket to the member
    // later does not change which one this connection uses.
    std::shared_ptr<KcpConnection> connection =
        std::make_shared<KcpConnection>(clock, [s = socket]() -> std::shared_ptr<DatagramSocket> { return s; });
    // Bound to the socket of this moment. Tests that replace `socket` need a server end of their
    // own, as the ones with a local `peer` do.
    KcpServerEnd server{socket};
    LogCapture logs;
    std::int64_t startMs = 0;
    int authenticated = 0;
    int disconnected = 0;
    std::vector<Received> received;
    // Filled by Step and includes pings, unlike the result of Flushed.
    std::vector<Bytes> fromClient;
};

}  // namespace

// Connect alone must neither change the state nor send a byte. The handshake has to leave from the
// completion itself, not wait for the first Tick.
TEST_F(KcpConnectionTest, HandshakeLeavesAtOnceByteForByte) {
    connection->Connect("server.test", 7777, 3000ms, 5000ms);
    EXPECT_EQ(socket->Connects(), std::vector<std::string>{"server.test:7777"});
    EXPECT_EQ(connection->State(), KcpState::Disconnected);
    EXPECT_TRUE(socket->Sent().empty());

    socket->Complete(true);
    EXPECT_EQ(connection->State(), KcpState::Connected);
    EXPECT_TRUE(logs.Contains("KcpState.Connected"));
    // 26 bytes in all: the channel byte, the 24-byte KCP segment header with its numbers in
    // little-endian order, and one byte of data. The window bytes 00 10 read as 0x1000, which is
    // 4096.
    const Bytes handshake{
        0x01,                    // channel Reliable
        0x00, 0x00, 0x00, 0x00,  // conversation 0
        0x51,                    // push
        0x00,                    // last fragment
        0x00, 0x10,              // window 4096
        0x00, 0x00, 0x00, 0x00,  // timestamp 0: the connection's clock has just started
        0x00, 0x00, 0x00, 0x00,  // sequence number 0
        0x00, 0x00, 0x00, 0x00,  // nothing received yet
        0x01, 0x00, 0x00, 0x00,  // one byte of data
        0x01,                    // header Handshake
    };
    EXPECT_EQ(socket->Sent(), std::vector<Bytes>{handshake});
    // State Connected and Connected() mean different things: the first says the socket is up, the
    // second also asks for the server's handshake.
    EXPECT_FALSE(connection->Connected()) << "not authenticated yet";
}

// The factory would return the same scripted socket again, so a second attempt that got through
// would appear as a second entry in Connects().
TEST_F(KcpConnectionTest, ConnectIsIgnoredWhileASocketExists) {
    Connect();
    connection->Connect("other.test", 1, 1000ms, 1000ms);
    EXPECT_EQ(socket->Connects().size(), 1u);
}

// ---- dispatch per state ----

struct DispatchCase {
    const char* name;
    // Chooses the starting state: Authenticated when true, Connected when false.
    bool authenticatedFirst;
    std::uint8_t header;
    Bytes content;
    KcpState after;
    // OnAuthenticated calls caused by this message alone; the one from the setup is reset before
    // the message is sent.
    int authenticated;
    std::size_t data;
    // Part of an expected log line. An empty text means that the log is not checked.
    const char* log;
};

// GoogleTest finds this by argument lookup and prints the case name in a failure, in place of a
// dump of the object's bytes.
void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

class KcpDispatchTest : public KcpConnectionTest, public ::testing::WithParamInterface<DispatchCase> {};

TEST_P(KcpDispatchTest, HeaderActsByState) {
    const auto& c = GetParam();
    if (c.authenticatedFirst) {
        Authenticate();
        authenticated = 0;
    } else {
        Connect();
        server.Read();
    }
    server.Send(c.header, c.content);
    connection->Tick();

    EXPECT_EQ(connection->State(), c.after);
    EXPECT_EQ(authenticated, c.authenticated);
    EXPECT_EQ(received.size(), c.data);
    // Ending through a message must raise the event exactly once, and staying alive must not raise
    // it at all.
    EXPECT_EQ(disconnected, c.after == KcpState::Disconnected ? 1 : 0);
    if (*c.log) {
        EXPECT_TRUE(logs.Contains(c.log)) << logs.All();
    }
}

const Bytes ONE_BYTE{5};

// While Connected, just Ping, Disconnect and Handshake are accepted, and any other tested header
// ends the connection. Once Authenticated the rules turn round: a second Handshake or an empty
// Data message ends it, while None, Batch and an unknown header are passed over with no event. The
// bytes 9, 9 behind the first handshake show that extra content does not spoil it.
INSTANTIATE_TEST_SUITE_P(
    Table, KcpDispatchTest,
    ::testing::Values(
        DispatchCase{"ConnectedPing", false, 2, {}, KcpState::Connected, 0, 0, ""},
        DispatchCase{"ConnectedDisconnect", false, 4, {}, KcpState::Disconnected, 0, 0, "KCP: received disconnect message"},
        DispatchCase{"ConnectedHandshake", false, 1, {9, 9}, KcpState::Authenticated, 1, 0, "KCP: received handshake"},
        DispatchCase{"ConnectedData", false, 3, ONE_BYTE, KcpState::Disconnected, 0, 0,
                     "KCP: received invalid header Data while Connected. Disconnecting the connection."},
        DispatchCase{"ConnectedChunk", false, 5, Chunk(1, 0, 1, ONE_BYTE), KcpState::Disconnected, 0, 0,
                     "invalid header Chunk while Connected"},
        DispatchCase{"ConnectedCompressedChunk", false, 6, Chunk(1, 0, 1, ONE_BYTE), KcpState::Disconnected, 0, 0,
                     "invalid header CompressedChunk while Connected"},
        DispatchCase{"ConnectedNone", false, 0, {}, KcpState::Disconnected, 0, 0, "invalid header None while Connected"},
        DispatchCase{"ConnectedBatch", false, 7, ONE_BYTE, KcpState::Disconnected, 0, 0, "invalid header Batch while Connected"},
        DispatchCase{"ConnectedUnknown", false, 42, {}, KcpState::Disconnected, 0, 0, "invalid header 42 while Connected"},
        DispatchCase{"AuthenticatedPing", true, 2, {}, KcpState::Authenticated, 0, 0, ""},
        DispatchCase{"AuthenticatedDisconnect", true, 4, {}, KcpState::Disconnected, 0, 0, "KCP: received disconnect message"},
        DispatchCase{"AuthenticatedHandshake", true, 1, {}, KcpState::Disconnected, 0, 0,
                     "KCP: received invalid header Handshake while Authenticated. Disconnecting the connection."},
        DispatchCase{"AuthenticatedData", true, 3, ONE_BYTE, KcpState::Authenticated, 0, 1, "HandleReliableData"},
        DispatchCase{"AuthenticatedEmptyData", true, 3, {}, KcpState::Disconnected, 0, 0,
                     "KCP: received empty Data message while Authenticated. Disconnecting the connection."},
        DispatchCase{"AuthenticatedChunk", true, 5, Chunk(1, 0, 1, ONE_BYTE), KcpState::Authenticated, 0, 1, "HandleReliableChunk"},
        DispatchCase{"AuthenticatedCompressedChunk", true, 6, Chunk(1, 0, 1, ONE_BYTE), KcpState::Authenticated, 0, 1, ""},
        DispatchCase{"AuthenticatedNone", true, 0, {}, KcpState::Authenticated, 0, 0, ""},
        DispatchCase{"AuthenticatedBatch", true, 7, ONE_BYTE, KcpState::Authenticated, 0, 0, ""},
        DispatchCase{"AuthenticatedUnknown", true, 200, ONE_BYTE, KcpState::Authenticated, 0, 0, ""}),
    [](const auto& info) { return info.param.name; });

// Covers messages that already wait in the engine when an earlier one ends the connection. The
// receive loop has to look at the state again after each message, or the data behind the ending
// one would still be raised.
TEST_F(KcpConnectionTest, NothingBehindAnEndingMessageIsDelivered) {
    for (const std::uint8_t ending : {std::uint8_t{4}, std::uint8_t{1}}) {  // Disconnect, second Handshake
        SCOPED_TRACE(int(ending));
        // A connection serves once, so each round builds its own clock, socket, connection and
        // server end.
        clock = std::make_shared<ManualClock>();
        socket = std::make_shared<ScriptedSocket>(ScriptedSocket::GateAt::Events);
        connection = std::make_shared<KcpConnection>(clock, [s = socket]() -> std::shared_ptr<DatagramSocket> { return s; });
        KcpServerEnd peer(socket);
        received.clear();
        connection->OnData.Add(Event<KcpConnection::Bytes, KcpChannel, bool>::Make(
            this, nullptr, [this](KcpConnection::Bytes b, KcpChannel c, bool z) { received.push_back({Bytes(b.begin(), b.end()), c, z}); }));
        connection->Connect("server.test", 7777, 3000ms, 5000ms);
        socket->Complete(true);
        peer.Read();
        peer.Send(1);
        connection->Tick();
        ASSERT_EQ(connection->State(), KcpState::Authenticated);

        // All four are sent before the one Tick, so a single pass of the receive loop meets them.
        // The first data message must arrive and the second must not.
        peer.Send(3, {1});
        peer.Send(ending);
        peer.Send(3, {2});
        peer.Send(4);
        connection->Tick();
        EXPECT_EQ(connection->State(), KcpState::Disconnected);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].bytes, Bytes{1});
    }
}

// An unreliable datagram has no header byte: everything behind the channel byte is data, so 5 is
// delivered here and not read as a Chunk header.
TEST_F(KcpConnectionTest, UnreliableDatagramsFlowOnlyOnceAuthenticated) {
    Authenticate();
    socket->Queue({UNREL, 5, 1, 2});
    connection->Tick();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].bytes, (Bytes{5, 1, 2}));
    EXPECT_EQ(received[0].channel, KcpChannel::Unreliable);
    EXPECT_FALSE(received[0].compressed);

    // The sizes lie on both sides of the limit for this channel: 1175 bytes go out, 1176 are
    // refused with a log line. No Tick is needed before the server reads, because unreliable data
    // does not wait in the engine.
    connection->SendData(Filled(1175), KcpChannel::Unreliable);
    connection->SendData(Filled(1176), KcpChannel::Unreliable);
    server.Read();
    ASSERT_EQ(server.unreliable.size(), 1u);
    EXPECT_EQ(server.unreliable[0], Filled(1175));
    EXPECT_TRUE(logs.Contains("KcpConnection: message size is larger than MTU. This is not supported by unreliable channel."));
}

// No handshake answer has come, so unreliable data is out of turn. It must end the connection and
// must not reach OnData.
TEST_F(KcpConnectionTest, UnreliableDatagramBeforeAuthenticationEndsTheConnection) {
    Connect();
    socket->Queue({UNREL, 5});
    connection->Tick();
    EXPECT_EQ(connection->State(), KcpState::Disconnected);
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(logs.Contains("KCP: received unreliable message in state Connected. Disconnecting the connection."));
}

// ---- chunking and reassembly ----

TEST_F(KcpConnectionTest, LongReliableDataLeavesAsFullChunksInOrder) {
    struct Case {
        std::size_t size;
        // Data bytes in each expected chunk, without the header byte and the three chunk bytes.
        std::vector<std::size_t> pieces;  // empty: a single Data message
    };
    Authenticate();
    std::uint8_t expectedId = 0;
    // The sizes sit on the borders. 1175 is the last that leaves as one message; 1176 splits into
    // 1171 + 5; 2342 is exactly two full chunks, and one byte more needs a third. 255 * 1171 =
    // 298605 is the most that 255 chunks carry. A full chunk with its four leading bytes is 1175
    // long, the payload of one engine segment.
    for (const Case& c : {Case{1, {}}, Case{1175, {}}, Case{1176, {1171, 5}}, Case{2342, {1171, 1171}},
                         Case{2343, {1171, 1171, 1}}, Case{255 * 1171, std::vector<std::size_t>(255, 1171)}}) {
        SCOPED_TRACE(c.size);
        const Bytes data = Filled(c.size, static_cast<std::uint8_t>(c.size));
        connection->SendData(data, KcpChannel::Reliable);
        const auto messages = Flushed();
        if (c.pieces.empty()) {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_EQ(messages[0].size(), c.size + 1);
            EXPECT_EQ(messages[0][0], 3);
            EXPECT_TRUE(std::equal(data.begin(), data.end(), messages[0].begin() + 1));
            continue;
        }
        // Plain Data messages take no id, so the expected id moves just for the chunked cases.
        ++expectedId;
        ASSERT_EQ(messages.size(), c.pieces.size());
        Bytes joined;
        for (std::size_t i = 0; i < messages.size(); ++i) {
            const auto& m = messages[i];
            // One header byte, then id, index and count, then the data.
            ASSERT_EQ(m.size(), 1 + 3 + c.pieces[i]);
            EXPECT_EQ(m[0], 5) << "always Chunk";
            EXPECT_EQ(m[1], expectedId);
            EXPECT_EQ(m[2], i);
            EXPECT_EQ(m[3], c.pieces.size());
            joined.insert(joined.end(), m.begin() + 4, m.end());
        }
        EXPECT_EQ(joined, data);
    }
}

// The id is one byte and is raised before use, so the first message gets 1, the 255th gets 255,
// the 256th wraps to 0 and the 257th gets 1 again. The loop covers 25.7 s of clock time, far
// beyond the 3 s silence limit; the server's acknowledgements inside Flushed keep the connection
// alive.
TEST_F(KcpConnectionTest, ChunkedMessageIdsRunFromOneAndWrapToZero) {
    Authenticate();
    std::vector<int> ids;
    for (int i = 0; i < 257; ++i) {
        connection->SendData(Filled(1176), KcpChannel::Reliable);
        for (const auto& m : Flushed())
            if (m[0] == 5 && m[2] == 0) ids.push_back(m[1]);
    }
    ASSERT_EQ(ids.size(), 257u);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[254], 255);
    EXPECT_EQ(ids[255], 0) << "the 256th chunked message";
    EXPECT_EQ(ids[256], 1);
}

// 298606 bytes are one more than 255 full chunks hold, and the count has to fit in one byte. The
// refusal must come before an id is taken and before any chunk is queued, since a partly sent
// message could not be completed by the receiver.
TEST_F(KcpConnectionTest, DataNeedingMoreThan255ChunksIsRefused) {
    Authenticate();
    connection->SendData(Filled(255 * 1171 + 1), KcpChannel::Reliable);
    EXPECT_TRUE(Flushed().empty());
    EXPECT_TRUE(logs.Contains("Failed to send reliable message of size 298606 because it needs 256 chunks, more than 255"));
    EXPECT_EQ(connection->State(), KcpState::Authenticated);
    connection->SendData(Filled(1176), KcpChannel::Reliable);
    const auto next = Flushed();
    ASSERT_EQ(next.size(), 2u);
    EXPECT_EQ(next[0][1], 1) << "a refused message takes no id";
}

struct ReassemblyCase {
    const char* name;
    std::vector<std::pair<std::uint8_t, Bytes>> messages;  // header, content
    std::vector<Bytes> delivered;                          // joined payloads expected
    bool compressed;
    bool ends;
    const char* log;
};

// The form in which a joined message is delivered: 5, then the body length in four little-endian
// bytes, then the body. For BODY, 1172 is 0x0494, so the front reads 5, 94, 04, 00, 00 in hex. The
// length counts the body alone, unlike the field of a lone batch item, which adds 4.
Bytes Joined(const Bytes& body) {
    const auto n = static_cast<std::uint32_t>(body.size());
    Bytes b{5, static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n >> 16),
            static_cast<std::uint8_t>(n >> 24)};
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

Bytes Part(const Bytes& all, std::size_t from, std::size_t n) { return Bytes(all.begin() + from, all.begin() + from + n); }

const Bytes BODY = Filled(1172, 3);   // 1171 + 1
const Bytes BODY3 = Filled(2500, 9);  // 1171 + 1171 + 158

void PrintTo(const ReassemblyCase& c, std::ostream* os) { *os << c.name; }

class KcpReassemblyTest : public KcpConnectionTest, public ::testing::WithParamInterface<ReassemblyCase> {};

TEST_P(KcpReassemblyTest, ChunksJoinOrEndTheConnection) {
    const auto& c = GetParam();
    Authenticate();
    // Leave stale bytes in the pool, so that a joined message with a gap would show them.
    for (const std::size_t size : {2048u, 4096u, 8192u})
        for (int i = 0; i < 4; ++i) BytePool::Shared().Return(Bytes(size, 0xEE));
    // The chunks are all queued ahead of a single Tick, so joining or breaking off happens within
    // one receive pass.
    for (const auto& [header, content] : c.messages) server.Send(header, content);
    connection->Tick();

    ASSERT_EQ(received.size(), c.delivered.size());
    for (std::size_t i = 0; i < received.size(); ++i) {
        EXPECT_EQ(received[i].bytes, c.delivered[i]);
        EXPECT_EQ(received[i].channel, KcpChannel::Reliable);
        EXPECT_EQ(received[i].compressed, c.compressed);
    }
    EXPECT_EQ(connection->State(), c.ends ? KcpState::Disconnected : KcpState::Authenticated);
    if (*c.log) {
        EXPECT_TRUE(logs.Contains(c.log)) << logs.All();
    }
}

// A chunk fits when its index is below the count, the count equals that of the message's first
// chunk, the index is the next one due, and its data is 1171 bytes, or at most that for the last
// chunk. The cases break these rules one at a time. In the interleaved case id 2 gets its last
// chunk before id 1, so BODY is delivered ahead of BODY3. The compressed case expects the bytes as
// they came, with just the flag raised.
INSTANTIATE_TEST_SUITE_P(
    Table, KcpReassemblyTest,
    ::testing::Values(
        ReassemblyCase{"LastChunkOfOneByteCompletes",
                       {{5, Chunk(7, 0, 2, Part(BODY, 0, 1171))}, {5, Chunk(7, 1, 2, Part(BODY, 1171, 1))}},
                       {Joined(BODY)}, false, false, ""},
        ReassemblyCase{"CompressedChunkRaisesTheFlag",
                       {{6, Chunk(7, 0, 2, Part(BODY, 0, 1171))}, {6, Chunk(7, 1, 2, Part(BODY, 1171, 1))}},
                       {Joined(BODY)}, true, false, ""},
        ReassemblyCase{"TwoMessagesInterleaved",
                       {{5, Chunk(1, 0, 3, Part(BODY3, 0, 1171))}, {5, Chunk(2, 0, 2, Part(BODY, 0, 1171))},
                        {5, Chunk(1, 1, 3, Part(BODY3, 1171, 1171))}, {5, Chunk(2, 1, 2, Part(BODY, 1171, 1))},
                        {5, Chunk(1, 2, 3, Part(BODY3, 2342, 158))}},
                       {Joined(BODY), Joined(BODY3)}, false, false, ""},
        ReassemblyCase{"MissingLastChunkWaits",
                       {{5, Chunk(7, 0, 3, Part(BODY3, 0, 1171))}, {5, Chunk(7, 1, 3, Part(BODY3, 1171, 1171))}},
                       {}, false, false, ""},
        ReassemblyCase{"NoDataBehindTheChunkBytes", {{5, Bytes{7, 0, 2}}}, {}, false, true,
                       "KCP: received empty Chunk message while Authenticated. Disconnecting the connection."},
        ReassemblyCase{"IndexNotBelowCount", {{5, Chunk(7, 2, 2, Bytes{1})}}, {}, false, true, "received broken chunk"},
        ReassemblyCase{"CountZero", {{5, Chunk(7, 0, 0, Bytes{1})}}, {}, false, true, "received broken chunk"},
        ReassemblyCase{"CountChangesWithinAMessage",
                       {{5, Chunk(7, 0, 2, Part(BODY3, 0, 1171))}, {5, Chunk(7, 1, 3, Part(BODY3, 1171, 1171))}},
                       {}, false, true, "received broken chunk"},
        ReassemblyCase{"ChunkSkipped",
                       {{5, Chunk(7, 0, 3, Part(BODY3, 0, 1171))}, {5, Chunk(7, 2, 3, Part(BODY3, 2342, 158))}},
                       {}, false, true, "received broken chunk"},
        ReassemblyCase{"ChunkRepeated",
                       {{5, Chunk(7, 0, 2, Part(BODY, 0, 1171))}, {5, Chunk(7, 0, 2, Part(BODY, 0, 1171))}},
                       {}, false, true, "received broken chunk"},
        ReassemblyCase{"ShortChunkBeforeTheLast",
                       {{5, Chunk(7, 0, 2, Part(BODY, 0, 100))}, {5, Chunk(7, 1, 2, Part(BODY, 100, 1072))}},
                       {}, false, true, "received broken chunk"},
        ReassemblyCase{"LastChunkTooLong",
                       {{5, Chunk(7, 0, 1, Filled(1172))}},
                       {}, false, true, "received broken chunk"}),
    [](const auto& info) { return info.param.name; });

// ---- silence, pings, choke ----

TEST_F(KcpConnectionTest, SilenceEndsTheConnectionAtTheLimitForTheState) {
    struct Case {
        bool authenticate;
        std::chrono::milliseconds timeout, authTimeout;
        std::uint32_t limitMs;
    };
    // Before authentication the second limit applies, afterwards the first. An authentication
    // limit of 0 falls back to the first, so the last case ends at 3000 ms although the server
    // never answered.
    for (const Case c : {Case{false, 3000ms, 5000ms, 5000}, Case{true, 3000ms, 5000ms, 3000}, Case{false, 3000ms, 0ms, 3000}}) {
        SCOPED_TRACE(c.limitMs);
        clock = std::make_shared<ManualClock>();
        socket = std::make_shared<ScriptedSocket>(ScriptedSocket::GateAt::Events);
        connection = std::make_shared<KcpConnection>(clock, [s = socket]() -> std::shared_ptr<DatagramSocket> { return s; });
        KcpServerEnd peer(socket);
        LogCapture capture;
        connection->Connect("server.test", 7777, c.timeout, c.authTimeout);
        const auto start = clock->NowMs();
        socket->Complete(true);
        std::uint32_t silentFrom = 0;
        if (c.authenticate) {
            clock->Advance(700ms);
            peer.Read();
            peer.Send(1);
            connection->Tick();
            ASSERT_EQ(connection->State(), KcpState::Authenticated);
            // The answer arrives at 700 ms and restarts the count, so this case must end at 3700
            // ms.
            silentFrom = 700;
        }
        // The server says nothing more; the client ticks every 100 ms.
        std::uint32_t endedAt = 0;
        // The bound of 20 s stops the loop if the connection fails to time out; endedAt then stays
        // 0 and the check below reports it.
        while (connection->State() != KcpState::Disconnected && clock->NowMs() - start < 20000) {
            clock->Advance(100ms);
            connection->Tick();
            if (connection->State() == KcpState::Disconnected) endedAt = static_cast<std::uint32_t>(clock->NowMs() - start);
        }
        // Equality, not a range: the tick at which the silence just reaches the limit already ends
        // the connection. The client's own pings do not extend it.
        EXPECT_EQ(endedAt, silentFrom + c.limitMs);
        EXPECT_TRUE(capture.Contains("KCP: Connection timed out after not receiving any message for " +
                                     std::to_string(c.limitMs) + "ms. Disconnecting."));
        EXPECT_TRUE(capture.Contains("KCP Connection: Disconnected."));
    }
}

// The datagram is dropped for its unknown channel, yet its arrival must refresh the receive time.
// It comes at i = 0, 20, 40 and 60, which gives four log lines and gaps of 2 s, below the 5 s
// limit that holds before authentication.
TEST_F(KcpConnectionTest, AnyDatagramCountsAsTraffic) {
    Connect();
    for (int i = 0; i < 80; ++i) {  // 8 s, longer than both limits
        clock->Advance(100ms);
        if (i % 20 == 0) socket->Queue({3, 1, 2});  // an unknown channel, every 2 s
        connection->Tick();
    }
    EXPECT_EQ(connection->State(), KcpState::Connected);
    EXPECT_EQ(logs.Count("Invalid KCP channel header: 3"), 4u);
}

TEST_F(KcpConnectionTest, PingsLeaveEverySecondBeforeAndAfterAuthentication) {
    Connect();
    std::vector<std::uint32_t> pingTimes;
    // The 45 steps end at 4500 ms. The ping of 4000 ms is read at 4100 ms and the next is not due
    // until 5000 ms, so four are expected. The handshake answer in the middle must not shift their
    // rhythm.
    for (int i = 0; i < 45; ++i) {
        if (i == 25) server.Send(1);  // authenticated at 2.5 s
        Step();
        for (const auto& m : fromClient)
            if (m == Bytes{2}) pingTimes.push_back(Ms() - 100);  // sent in the tick before this read
        fromClient.clear();
    }
    EXPECT_EQ(connection->State(), KcpState::Authenticated);
    EXPECT_EQ(pingTimes, (std::vector<std::uint32_t>{1000, 2000, 3000, 4000}));
}

// The limit counts segments in all four engine queues together. With 9998 messages the handshake
// makes 9999 and the connection lives; with 9999 it makes 10000, which is already too many
// although the log text prints a greater-than sign.
TEST_F(KcpConnectionTest, ChokeLimitCountsTheEngineQueues) {
    for (const int extra : {9998, 9999}) {  // plus the handshake still waiting for its ack
        SCOPED_TRACE(extra);
        clock = std::make_shared<ManualClock>();
        socket = std::make_shared<ScriptedSocket>(ScriptedSocket::GateAt::Events);
        connection = std::make_shared<KcpConnection>(clock, [s = socket]() -> std::shared_ptr<DatagramSocket> { return s; });
        LogCapture capture;
        connection->Connect("server.test", 7777, 3000ms, 5000ms);
        socket->Complete(true);
        // Sending is accepted before authentication too. The messages stay in snd_queue, and the
        // logged 9999 there shows that Tick checks the queues before it flushes them; the 1 in
        // snd_buf is the handshake.
        for (int i = 0; i < extra; ++i) connection->SendData(Bytes{1}, KcpChannel::Reliable);
        clock->Advance(100ms);
        connection->Tick();
        const bool choked = extra + 1 >= 10000;
        EXPECT_EQ(connection->State(), choked ? KcpState::Disconnected : KcpState::Connected);
        if (choked) {
            EXPECT_TRUE(capture.Contains(
                "KCP: disconnecting connection because it can't process data fast enough.\n"
                "Queue total 10000>10000. rcv_queue=0 snd_queue=9999 rcv_buf=0 snd_buf=1\n"
                "* Try to Enable NoDelay, decrease INTERVAL, disable Congestion Window (= enable NOCWND!), increase "
                "SEND/RECV WINDOW or compress data.\n"
                "* Or perhaps the network is simply too slow on our end, or on the other end.\n"))
                << capture.All();
        }
    }
}

// ---- batching ----

TEST_F(KcpConnectionTest, BatchesPackItemsUpToTheLimit) {
    // A batch takes 1 header byte plus 3 length bytes per item: two items of 500 give 1 + 2 * 503
    // = 1007. A lone item of 500 gives 1 + 500 + 4 = 505. The item of 1300 leaves alone as 1304
    // bytes, cut into 1171 and 133, before the two small ones share a batch of 27. The expected
    // sizes 1510 and 1186 are over the 1176 limit: those batches go out whole, with a warning.
    struct Case {
        std::vector<std::size_t> items;
        std::vector<std::pair<std::uint8_t, std::size_t>> messages;  // header, total size
        bool warned;
    };
    Authenticate();
    // An item that leaves alone takes the plain form: 4 length bytes more (then cut into chunks
    // when it is long).
    for (const Case& c : {Case{{500}, {{3, 505}}, false}, Case{{500, 500}, {{7, 1007}}, false},
                          Case{{500, 500, 500}, {{7, 1510}}, true},
                          Case{{1300, 10, 10}, {{5, 1175}, {5, 137}, {7, 27}}, true},
                          Case{{1169, 10}, {{7, 1186}}, true}}) {
        SCOPED_TRACE(c.items.size());
        LogCapture capture;
        std::vector<Bytes> items;
        for (std::size_t i = 0; i < c.items.size(); ++i) items.push_back(Filled(c.items[i], static_cast<std::uint8_t>(i)));
        // The call gets views into `items`, so the vectors must live until it returns.
        connection->SendBatchReliable(std::vector<KcpConnection::Bytes>(items.begin(), items.end()));
        const auto messages = Flushed();
        ASSERT_EQ(messages.size(), c.messages.size());
        for (std::size_t i = 0; i < messages.size(); ++i) {
            EXPECT_EQ(messages[i][0], c.messages[i].first);
            EXPECT_EQ(messages[i].size(), c.messages[i].second);
        }
        EXPECT_EQ(capture.Contains("KcpConnection - SendBatchReliable: batch size is larger than MTU"), c.warned);
    }
}

// The body AA BB has 2 bytes, so the length field put back behind the kind byte holds 2 + 4 = 6.
TEST_F(KcpConnectionTest, ALoneBatchItemLeavesAsTheServerReadsAPlainMessage) {
    Authenticate();
    // A batch item: kind byte and body, no length field.
    connection->SendBatchReliable({Bytes{4, 0xAA, 0xBB}});
    const auto messages = Flushed();
    ASSERT_EQ(messages.size(), 1u);
    // Data, then the client payload form: kind 4, int32 little-endian body length + 4, body.
    EXPECT_EQ(messages[0], (Bytes{3, 4, 6, 0, 0, 0, 0xAA, 0xBB}));
}

// 300 is 0x012C, so its length bytes are 2C 01 00. The second item follows directly, with no
// padding and no item count in front.
TEST_F(KcpConnectionTest, BatchItemsCarryThreeByteLittleEndianLengths) {
    Authenticate();
    const Bytes a = Filled(300, 1), b = Filled(2, 2);
    connection->SendBatchReliable({a, b});
    const auto messages = Flushed();
    ASSERT_EQ(messages.size(), 1u);
    Bytes expected{7, 0x2C, 0x01, 0x00};
    expected.insert(expected.end(), a.begin(), a.end());
    expected.insert(expected.end(), {0x02, 0x00, 0x00});
    expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(messages[0], expected);
}

// ---- bad input ----

struct BadInputCase {
    const char* name;
    // The whole datagram, channel byte included, queued on the socket without passing through the
    // server's engine.
    Bytes datagram;
    bool ends;
    const char* log;
};

// Builds one reliable datagram around a KCP segment header. `len` is the length the header claims
// and `actualData` is how many bytes really follow, so the two can be made to disagree.
Bytes Segment(std::uint32_t conv, std::uint8_t cmd, std::uint32_t len, std::size_t actualData) {
    Bytes b{REL};
    auto put32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put32(conv);
    b.push_back(cmd);
    b.push_back(0);
    b.push_back(0x00);
    b.push_back(0x10);
    // Timestamp, sequence number and acknowledged number, in the order of the handshake bytes
    // checked above.
    put32(0);
    put32(0);
    put32(0);
    put32(len);
    b.insert(b.end(), actualData, 3);
    return b;
}

void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.name; }

class KcpBadInputTest : public KcpConnectionTest, public ::testing::WithParamInterface<BadInputCase> {};

TEST_P(KcpBadInputTest, IsDroppedOrEndsTheConnection) {
    const auto& c = GetParam();
    Authenticate();
    socket->Queue(c.datagram);
    connection->Tick();
    EXPECT_EQ(connection->State(), c.ends ? KcpState::Disconnected : KcpState::Authenticated);
    EXPECT_TRUE(received.empty());
    if (*c.log) {
        EXPECT_TRUE(logs.Contains(c.log)) << logs.All();
    }
    // Dropping the datagram is not enough: the engine must come out undamaged, so an ordinary
    // message has to get through right after it.
    if (!c.ends) {
        // The link still works afterwards.
        server.Send(3, {9});
        connection->Tick();
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].bytes, Bytes{9});
    }
}

// Size alone decides the first two cases: 1201 bytes exceed the receive buffer and end the
// connection, while 1200 fit and are dropped, since their conversation number reads 0x01010101 and
// not 0. The truncated segment has 6 bytes behind the channel byte where a header needs 24. The
// unknown channel is dropped as well, but with a log line.
INSTANTIATE_TEST_SUITE_P(
    Table, KcpBadInputTest,
    ::testing::Values(
        BadInputCase{"OversizedDatagram", Bytes(1201, REL), true,
                     "KCP ClientConnection: message of size 1201 does not fit into buffer of size 1200. The excess was "
                     "silently dropped. Disconnecting."},
        BadInputCase{"FullSizeGarbage", Bytes(1200, REL), false, ""},
        BadInputCase{"Empty", Bytes{}, false, ""},
        BadInputCase{"ChannelOnly", Bytes{REL}, false, ""},
        BadInputCase{"TruncatedSegment", Bytes{REL, 0, 0, 0, 0, 81, 0}, false, ""},
        BadInputCase{"WrongConversation", Segment(1, 81, 2, 2), false, ""},
        BadInputCase{"UnknownCommand", Segment(0, 99, 0, 0), false, ""},
        BadInputCase{"LengthBeyondTheBytes", Segment(0, 81, 50, 10), false, ""},
        BadInputCase{"UnknownChannel", Bytes{9, 1, 2, 3}, false, "Invalid KCP channel header: 9"}),
    [](const auto& info) { return info.param.name; });

// The buffer holds 298450 bytes, header byte included: 255 * 1175 - 1176 + 1. This message is one
// byte longer, so it must end the connection before anything is delivered.
TEST_F(KcpConnectionTest, MessageLargerThanTheBufferEndsTheConnection) {
    Authenticate();
    server.Send(3, Filled(298450));  // 298451 bytes with the header
    // The transfer gets up to three steps, and the loop stops as soon as the state changes.
    for (int i = 0; i < 3 && connection->State() == KcpState::Authenticated; ++i) Step();
    EXPECT_EQ(connection->State(), KcpState::Disconnected);
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(logs.Contains("KCP: possible allocation attack for msgSize 298451 > buffer 298450. Disconnecting the connection."));
}

TEST_F(KcpConnectionTest, LargestMessageFitsTheBuffer) {
    Authenticate();
    server.Send(3, Filled(298449));
    for (int i = 0; i < 3 && received.empty(); ++i) Step();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].bytes, Filled(298449));
    // The largest data size leaves out the header byte: 254 * 1175 - 1 = 298449. The window of
    // 4096 does not raise it, because the fragment count is capped at 255; the unconstrained form
    // below uses the window alone.
    EXPECT_EQ(KcpConnection::ReliableMaxMessageSize(4096), 298449);
    EXPECT_EQ(KcpConnection::ReliableMaxMessageSize_Unconstrained(4096), 4095 * 1175 - 1);
}

TEST_F(KcpConnectionTest, EmptyOrOversizedSendsAreHandledAsSaid) {
    Authenticate();
    // Two items with their length bytes make 600 + 3 + 298449 + 3 = 299055, header byte not
    // counted. Such a batch is refused and the connection goes on, whereas the empty message
    // further down ends it.
    connection->SendBatchReliable({Filled(600), Filled(298449)});   // one batch over the largest message
    EXPECT_TRUE(logs.Contains("Failed to send reliable message of size 299055 because it's larger than "
                              "ReliableMaxMessageSize=298449"));
    EXPECT_EQ(connection->State(), KcpState::Authenticated);
    connection->SendData({}, KcpChannel::Reliable);
    EXPECT_TRUE(logs.Contains("KcpConnection: tried sending empty message. This should never happen. Disconnecting."));
    EXPECT_EQ(connection->State(), KcpState::Disconnected);
    // The event comes from SendData itself, on the caller's thread; no Tick has run in between.
    EXPECT_EQ(disconnected, 1);
}

// ---- ending ----

TEST_F(KcpConnectionTest, DisconnectTellsTheServerAndRaisesOnce) {
    Authenticate();
    connection->Disconnect();
    connection->Disconnect();
    EXPECT_EQ(disconnected, 1);
    EXPECT_EQ(connection->State(), KcpState::Disconnected);
    EXPECT_EQ(socket->Disposals(), 1);
    // The Disconnect message has to leave inside Disconnect, before the socket is disposed,
    // because no later Tick will flush it.
    EXPECT_THAT(server.Read(), ::testing::Contains(Bytes{4}));
    EXPECT_TRUE(logs.Contains("KCP Connection: Disconnected."));
    connection->Tick();  // a tick after the end does nothing
    EXPECT_EQ(disconnected, 1);
}

// Nothing was connected yet, so there is no end to announce: Disconnect disposes the socket and
// raises nothing. A completion that arrives afterwards must find the connection closed and send no
// handshake.
TEST_F(KcpConnectionTest, DisconnectWhileConnectingIsQuietAndTheLateSocketStartsNothing) {
    connection->Connect("server.test", 7777, 3000ms, 5000ms);
    connection->Disconnect();
    EXPECT_EQ(disconnected, 0);
    EXPECT_EQ(socket->Disposals(), 1);

    socket->Complete(true);  // the attempt completes after all
    EXPECT_TRUE(socket->Sent().empty()) << "no handshake";
    EXPECT_EQ(connection->State(), KcpState::Disconnected);
    EXPECT_FALSE(logs.Contains("KcpState.Connected"));
    // Longer than both limits, so a silence check still running on the ended connection would
    // raise the event here.
    clock->Advance(10s);
    connection->Tick();
    EXPECT_EQ(disconnected, 0);
    EXPECT_EQ(authenticated, 0);

    connection->Connect("server.test", 7777, 3000ms, 5000ms);  // a used connection stays used
    EXPECT_EQ(socket->Connects().size(), 1u);
}

TEST_F(KcpConnectionTest, SocketThatConnectsDuringDisconnectStartsNothing) {
    connection->Connect("server.test", 7777, 3000ms, 5000ms);
    std::promise<void> open;
    // The gate stops the completing thread just before our handler runs. Disconnect then falls
    // between the start of the event and the handler, in a fixed order and without sleeps.
    socket->gate = open.get_future().share();
    auto atGate = socket->atGate.get_future();
    auto attempt = std::async(std::launch::async, [s = socket] { s->Complete(true); });
    atGate.wait();  // the attempt is raising OnConnected with our handler in its snapshot
    connection->Disconnect();
    open.set_value();
    attempt.get();

    EXPECT_EQ(connection->State(), KcpState::Disconnected);
    EXPECT_FALSE(logs.Contains("KcpState.Connected")) << "no engine for a late socket";
    // The exact number of disposals is left open here; what counts is that the late socket does
    // not stay connected.
    EXPECT_GE(socket->Disposals(), 1);
    EXPECT_FALSE(socket->Connected());
    clock->Advance(10s);
    connection->Tick();
    EXPECT_EQ(disconnected, 0);
}

// The socket starts to raise its failure, and Disconnect finishes while that event is held at the
// gate. When the handler then runs, the connection has already announced its end and must not do
// so twice.
TEST_F(KcpConnectionTest, LateSocketFailureAfterTheEndIsIgnored) {
    Authenticate();
    std::promise<void> open;
    socket->gate = open.get_future().share();
    auto atGate = socket->atGate.get_future();
    auto failure = std::async(std::launch::async, [s = socket] { s->OnDisconnected.Raise(); });
    atGate.wait();
    connection->Disconnect();
    ASSERT_EQ(disconnected, 1);
    open.set_value();
    failure.get();
    // Data waiting on the socket must not be delivered by a Tick after the end.
    socket->Queue({UNREL, 1});
    connection->Tick();
    EXPECT_EQ(disconnected, 1);
    EXPECT_TRUE(received.empty());
}

// Unlike a Disconnect during the attempt, a failed attempt is announced, straight from the
// completion and without a Tick. The later Disconnect finds the end already reported and adds
// nothing.
TEST_F(KcpConnectionTest, FailedConnectRaisesDisconnectedOnce) {
    connection->Connect("server.test", 7777, 3000ms, 5000ms);
    socket->Complete(false);
    EXPECT_EQ(disconnected, 1);
    EXPECT_EQ(connection->State(), KcpState::Disconnected);
    connection->Disconnect();
    EXPECT_EQ(disconnected, 1);
}

// A socket that fails while the connection's lock is held: OnDisconnected must come once, after
// the lock is released (the handler calls back into the connection from another thread).
TEST_F(KcpConnectionTest, SocketFailureUnderTheLockIsReportedOnceAfterIt) {
    // The three steps that can meet a failing send: the handshake in the socket's completion, the
    // engine's flush in Tick, and an unreliable message in SendData.
    enum class Trigger { Handshake, TickFlush, Unreliable };
    for (const Trigger trigger : {Trigger::Handshake, Trigger::TickFlush, Trigger::Unreliable}) {
        SCOPED_TRACE(int(trigger));
        clock = std::make_shared<ManualClock>();
        socket = std::make_shared<ScriptedSocket>(ScriptedSocket::GateAt::Events);
        connection = std::make_shared<KcpConnection>(clock, [s = socket]() -> std::shared_ptr<DatagramSocket> { return s; });
        KcpServerEnd peer(socket);
        int calls = 0;
        bool lockFree = false;
        std::thread probe;
        connection->OnDisconnected.Add(Event<>::Make(this, nullptr, [&] {
            ++calls;
            // Shared with the probe thread, which may outlive the wait below. A local promise
            // would be gone if the wait ran out while the probe was still blocked on the lock.
            auto done = std::make_shared<std::promise<void>>();
            auto future = done->get_future();
            // The call must come from another thread, since the thread that raised the event would
            // be the one holding the lock. If it is held, the probe blocks, the wait ends after 5
            // s and lockFree stays false, so the test fails and does not hang.
            probe = std::thread([c = connection, done] {
                c->SendData(Bytes{1}, KcpChannel::Reliable);
                done->set_value();
            });
            lockFree = future.wait_for(5s) == std::future_status::ready;
        }));
        connection->Connect("server.test", 7777, 3000ms, 5000ms);
        // Set before the completion, because the handshake leaves inside it. The other two
        // triggers need a working socket until they are authenticated.
        if (trigger == Trigger::Handshake) socket->failSends = true;
        socket->Complete(true);
        if (trigger != Trigger::Handshake) {
            peer.Read();
            peer.Send(1);
            connection->Tick();
            ASSERT_EQ(connection->State(), KcpState::Authenticated);
            socket->failSends = true;
            if (trigger == Trigger::TickFlush) {
                // This only queues the message; the failing send happens in the Tick, once the
                // clock has passed the engine's interval.
                connection->SendData(Bytes{1, 2}, KcpChannel::Reliable);
                clock->Advance(100ms);
                connection->Tick();
            } else {
                connection->SendData(Bytes{1, 2}, KcpChannel::Unreliable);
            }
        }
        // A thread that is still joinable when destroyed ends the process, so it is joined before
        // the checks.
        if (probe.joinable()) probe.join();
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(lockFree) << "OnDisconnected was raised under the connection's lock";
        EXPECT_EQ(connection->State(), KcpState::Disconnected);
        connection->Disconnect();
        connection->Tick();
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(KcpConnectionTest, HandlersMayCallBackIntoTheConnection) {
    Authenticate();
    // Runs beside the fixture's recorder, so `received` still counts the messages. The first one
    // is echoed from inside the handler, the second disconnects there, and the receive loop must
    // notice that before it takes the third.
    connection->OnData.Add(Event<KcpConnection::Bytes, KcpChannel, bool>::Make(
        this, &received, [this](KcpConnection::Bytes b, KcpChannel, bool) {
            if (b.size() == 1 && b[0] == 9) connection->Disconnect();
            else connection->SendData(b, KcpChannel::Reliable);
        }));
    server.Send(3, {1, 2, 3});
    server.Send(3, {9});
    server.Send(3, {4});
    connection->Tick();
    EXPECT_EQ(received.size(), 2u) << "nothing after the handler's disconnect";
    EXPECT_EQ(disconnected, 1);
}

// An exception from polling the socket must stay inside Tick and just stop the input for that
// tick. It is not taken as the end of the connection, so the state remains and no event is raised.
TEST_F(KcpConnectionTest, SocketClosedUnderThePollEndsInputQuietly) {
    Authenticate();
    socket->throwOnPoll = true;
    connection->Tick();
    EXPECT_EQ(connection->State(), KcpState::Authenticated);
    EXPECT_EQ(disconnected, 0);
}

// ---- over a real socket ----

namespace {

// A loopback KCP server: answers the handshake, echoes Data messages, notes a Disconnect.
class LoopbackKcpServer {
public:
    std::uint16_t Port() const { return udp_.Port(); }
    // Written on the peer's thread and read by the test, hence atomic.
    std::atomic<bool> sawDisconnect{false};

private:
    // The engine's output knows nothing of channels, so the channel byte is put in front here;
    // Input takes it off again and ignores datagrams of other channels.
    void Output(std::span<const std::uint8_t> bytes) {
        Bytes datagram{REL};
        datagram.insert(datagram.end(), bytes.begin(), bytes.end());
        udp_.Reply(datagram);
    }
    void Input(std::span<const std::uint8_t> datagram) {
        if (datagram.size() > 1 && datagram[0] == REL) kcp_.Input(datagram.subspan(1));
    }
    void Tick() {
        // Takes complete messages until the engine has none left. A handshake is answered with a
        // handshake; a Data message goes back with its header byte, so the client sees it as Data
        // too.
        for (int size; (size = kcp_.Receive(message_)) > 0;) {
            if (message_[0] == 1) kcp_.Send(Bytes{1});
            if (message_[0] == 3) kcp_.Send(std::span(message_.data(), static_cast<std::size_t>(size)));
            if (message_[0] == 4) sawDisconnect = true;
        }
        // Comes after the receive loop, so that answers queued there can leave in the same tick.
        // It runs on real time, independent of the client's manual clock.
        kcp_.Update(static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count()));
    }

    // Uses the client's engine settings. The MTU of 1199 leaves room for the channel byte in a
    // datagram of 1200. The result is constant: it exists so that a member initialiser can run
    // this call at a fixed point of construction.
    bool Configure() {
        kcp_.SetNoDelay(1, 10, 2, true);
        kcp_.SetWindowSize(4096, 4096);
        kcp_.SetMtu(1199);
        return true;
    }

    Kcp kcp_{0, [this](std::span<const std::uint8_t> bytes) { Output(bytes); }};
    // Before the peer's thread starts ticking the engine.
    const bool configured_ = Configure();
    Bytes message_ = Bytes(400000);
    const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    // Last: its thread stops before the engine it drives goes.
    Brivo::Testing::LoopbackUdpPeer udp_{[this](Brivo::Testing::LoopbackUdpPeer&, std::span<const std::uint8_t> d) { Input(d); },
                                  [this] { Tick(); }, 5};
};

// Ticks until done() or a real-time bound; the connection's own clock moves 10 ms per tick.
// Each pause between the ticks lets the datagrams cross the loopback.
template <class Done>
bool TickUntil(KcpConnection& connection, ManualClock& clock, Done done) {
    // The manual clock also drives the silence limits: at 10 ms a tick, a limit of 3000 ms allows
    // 300 ticks without a datagram, however short the pauses are in real time.
    return Corvel::Testing::WaitUntil(done, 5s, [&] {
        connection.Tick();
        clock.Advance(10ms);
    });
}

}  // namespace

TEST(KcpConnectionLoopbackTest, HandshakeDataAndDisconnectOverUdp) {
    EngineLog::SetEcho(false);
    LoopbackKcpServer server;
    auto clock = std::make_shared<ManualClock>();
    // With no factory given, the connection makes its real UDP socket itself, while time still
    // comes from the manual clock.
    auto connection = std::make_shared<KcpConnection>(clock);
    std::atomic<int> authenticated{0}, disconnected{0};
    std::mutex mutex;
    std::vector<Bytes> received;
    connection->OnAuthenticated.Add(Event<>::Make(nullptr, nullptr, [&] { ++authenticated; }));
    connection->OnDisconnected.Add(Event<>::Make(nullptr, nullptr, [&] { ++disconnected; }));
    connection->OnData.Add(Event<KcpConnection::Bytes, KcpChannel, bool>::Make(
        nullptr, nullptr, [&](KcpConnection::Bytes b, KcpChannel, bool) {
            std::lock_guard lock(mutex);
            received.emplace_back(b.begin(), b.end());
        }));

    connection->Connect("127.0.0.1", server.Port(), 3000ms, 5000ms);
    LogCapture capture;
    ASSERT_TRUE(TickUntil(*connection, *clock, [&] { return authenticated > 0; })) << capture.All() << " state " << int(connection->State()) << " ms " << clock->NowMs();
    EXPECT_TRUE(connection->Connected());

    const Bytes payload = Filled(1000, 4);
    connection->SendData(payload, KcpChannel::Reliable);
    ASSERT_TRUE(TickUntil(*connection, *clock, [&] {
        std::lock_guard lock(mutex);
        return !received.empty();
    }));
    EXPECT_EQ(received[0], payload);

    connection->Disconnect();
    // Raised before Disconnect returned, so no waiting is needed. The server's view lags behind,
    // as the message must first cross the loopback and be read on the peer's thread.
    EXPECT_EQ(disconnected, 1);
    EXPECT_FALSE(connection->Connected());
    Corvel::Testing::WaitUntil([&] { return server.sawDisconnect.load(); });
    EXPECT_TRUE(server.sawDisconnect);
}

// Lets Disconnect meet Tick and SendData running on another thread. The end must be raised once,
// whichever thread gets the lock first.
TEST(KcpConnectionLoopbackTest, DisconnectWhileTheLoopTicksOnAnotherThread) {
    EngineLog::SetEcho(false);
    LoopbackKcpServer server;
    auto clock = std::make_shared<ManualClock>();
    auto connection = std::make_shared<KcpConnection>(clock);
    std::atomic<int> authenticated{0}, disconnected{0};
    connection->OnAuthenticated.Add(Event<>::Make(nullptr, nullptr, [&] { ++authenticated; }));
    connection->OnDisconnected.Add(Event<>::Make(nullptr, nullptr, [&] { ++disconnected; }));
    connection->Connect("127.0.0.1", server.Port(), 3000ms, 5000ms);
    ASSERT_TRUE(TickUntil(*connection, *clock, [&] { return authenticated > 0; }));

    std::atomic<bool> stop{false};
    auto loop = std::async(std::launch::async, [&] {
        while (!stop) {
            // 3000 bytes leave as three chunks of 1171, 1171 and 658, so the loop has chunked
            // sends under way when the other thread disconnects.
            connection->SendData(Filled(3000), KcpChannel::Reliable);
            connection->Tick();
            clock->Advance(10ms);
        }
    });
    std::this_thread::sleep_for(20ms);  // let the loop run a while
    connection->Disconnect();
    // The loop goes on for a while after the end, so that sends and ticks on an ended connection
    // are run as well.
    std::this_thread::sleep_for(5ms);
    stop = true;
    // Waits for the loop and rethrows anything it threw, before the counters are compared.
    loop.get();
    EXPECT_EQ(disconnected, 1);
    EXPECT_EQ(connection->State(), KcpState::Disconnected);
}
