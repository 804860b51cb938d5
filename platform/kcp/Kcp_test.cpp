/*
 * Drives the engine by hand: hand-built segments go in through Input, time is whatever number
 * Update receives, and a callback records what comes out. No socket or real clock takes part, so a
 * failing case repeats exactly. Segment and Push build what a peer would send, while Capture and
 * Parse hold and decode what the engine emits. Tests call Update or Flush before they look at
 * captured datagrams. The table-driven suites pair a case struct with one test body; the plain
 * tests cover packing, fragments, ordering and timers.
 */
#include "platform/kcp/Kcp.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace Corvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Four different bytes, so a wrong byte order shows: on the wire this reads 01 02 03 04.
constexpr std::uint32_t CONV = 0x04030201;

// Records every datagram an engine emits.
struct Capture {
    std::vector<Bytes> datagrams;
    // The callback keeps a pointer to this Capture, so the Capture must outlive the engine and
    // stay where it is. The bytes are copied because a span is only a view.
    Kcp::Output Output() {
        return [this](std::span<const std::uint8_t> d) { datagrams.emplace_back(d.begin(), d.end()); };
    }
    // Joining loses the datagram borders; tests that care about packing read datagrams directly.
    Bytes All() const {
        Bytes all;
        for (const auto& d : datagrams) all.insert(all.end(), d.begin(), d.end());
        return all;
    }
};

// A hand-written segment, as a peer would send it.
Bytes Segment(std::uint32_t conv, std::uint8_t cmd, std::uint8_t frg, std::uint16_t wnd, std::uint32_t ts,
              std::uint32_t sn, std::uint32_t una, const Bytes& data, std::uint32_t lenField) {
    // lenField is written as given and not compared with data.size(), which lets the bad-input
    // cases claim a length that the data does not have.
    Bytes out;
    auto put32 = [&](std::uint32_t v) {
        // Lowest byte first: 0x0A0B0C0D becomes 0D 0C 0B 0A.
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put32(conv);
    out.push_back(cmd);
    out.push_back(frg);
    out.push_back(static_cast<std::uint8_t>(wnd));
    out.push_back(static_cast<std::uint8_t>(wnd >> 8));
    put32(ts);
    put32(sn);
    put32(una);
    put32(lenField);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// Always well-formed, with a length that matches the data. frg is the number of fragments still to
// follow, so the default 0 marks a message that fits in one segment.
Bytes Push(std::uint32_t sn, const Bytes& data, std::uint8_t frg = 0) {
    return Segment(CONV, Kcp::CMD_PUSH, frg, 32, 0, sn, 0, data, static_cast<std::uint32_t>(data.size()));
}

// Meant for shortening; a size above the current one would append zero bytes instead.
Bytes Cut(Bytes a, std::size_t size) {
    a.resize(size);
    return a;
}

Bytes Concat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Header {
    std::uint32_t conv;
    std::uint8_t cmd;
    std::uint8_t frg;
    std::uint16_t wnd;
    std::uint32_t ts, sn, una, len;
};

// Steps from header to header by skipping each payload. It trusts the length fields, so it suits
// only datagrams the engine itself has built; a tail shorter than a header is ignored.
std::vector<Header> Parse(const Bytes& datagram) {
    auto get32 = [&](std::size_t at) {
        // The top byte is widened to unsigned first, so that shifting it by 24 does not go through
        // a signed int.
        return static_cast<std::uint32_t>(datagram[at] | datagram[at + 1] << 8 | datagram[at + 2] << 16 |
                                          static_cast<std::uint32_t>(datagram[at + 3]) << 24);
    };
    std::vector<Header> headers;
    for (std::size_t at = 0; at + Kcp::OVERHEAD <= datagram.size();) {
        Header h{get32(at), datagram[at + 4], datagram[at + 5],
                 static_cast<std::uint16_t>(datagram[at + 6] | datagram[at + 7] << 8),
                 get32(at + 8), get32(at + 12), get32(at + 16), get32(at + 20)};
        headers.push_back(h);
        at += Kcp::OVERHEAD + h.len;
    }
    return headers;
}

// ---- Segment bytes on the wire ----

struct WireCase {
    std::string name;
    std::function<void(Kcp&)> act;
    Bytes expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// a dump of the struct's bytes.
void PrintTo(const WireCase& c, std::ostream* os) { *os << c.name; }

class KcpWireTest : public ::testing::TestWithParam<WireCase> {};

TEST_P(KcpWireTest, EmitsExactSegmentBytes) {
    // Declared before the engine and so destroyed after it, which keeps the callback's pointer
    // valid.
    Capture capture;
    Kcp kcp(CONV, capture.Output());
    GetParam().act(kcp);
    EXPECT_EQ(capture.All(), GetParam().expected);
}

// The closing lambda turns the name field into the test name. GoogleTest requires such names to be
// unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Segments, KcpWireTest,
    ::testing::Values(
        WireCase{"PushedMessage",
                 [](Kcp& kcp) {
                     // Send only queues the message; the Update that follows emits it and supplies
                     // the timestamp, 1000 = 0x3E8, sent as E8 03.
                     kcp.Send(Bytes{'h', 'i'});
                     kcp.Update(1000);
                 },
                 // conv | push | frg 0 | wnd 128 | ts 1000 | sn 0 | una 0 | len 2 | "hi"
                 {0x01, 0x02, 0x03, 0x04, 0x51, 0x00, 0x80, 0x00, 0xE8, 0x03, 0x00, 0x00, 0x00, 0x00,
                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 'h', 'i'}},
        WireCase{"AckOfReceivedPush",
                 [](Kcp& kcp) {
                     // The odd timestamp differs from the 2000 passed to Update, so the expected
                     // bytes prove that an ack echoes the peer's time and not the local clock.
                     kcp.Input(Segment(CONV, Kcp::CMD_PUSH, 0, 32, 0x0A0B0C0D, 0, 0, {'x'}, 1));
                     kcp.Update(2000);
                 },
                 // conv | ack | frg 0 | wnd 127 (one message waits) | ts echoed | sn 0 | una 1 | len 0
                 {0x01, 0x02, 0x03, 0x04, 0x52, 0x00, 0x7F, 0x00, 0x0D, 0x0C, 0x0B, 0x0A, 0x00, 0x00,
                  0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        WireCase{"WindowProbeWhenPeerWindowIsZero",
                 [](Kcp& kcp) {
                     kcp.Input(Segment(CONV, Kcp::CMD_WINS, 0, 0, 0, 0, 0, {}, 0));
                     kcp.Update(0);  // emits nothing: the first probe waits PROBE_INIT_MS
                     // Reaching the wait exactly is enough to send the probe. The timestamp 7000
                     // is 0x1B58, sent as 58 1B.
                     kcp.Update(Kcp::PROBE_INIT_MS);
                 },
                 // conv | ask | frg 0 | wnd 128 | ts 7000 | sn 0 | una 0 | len 0
                 {0x01, 0x02, 0x03, 0x04, 0x53, 0x00, 0x80, 0x00, 0x58, 0x1B, 0x00, 0x00, 0x00, 0x00,
                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        WireCase{"WindowSizeAnswersProbe",
                 [](Kcp& kcp) {
                     // The reply carries 300 (0x12C, sent as 2C 01), the time of the Update, not
                     // the probe's timestamp of 0.
                     kcp.Input(Segment(CONV, Kcp::CMD_WASK, 0, 32, 0, 0, 0, {}, 0));
                     kcp.Update(300);
                 },
                 // conv | tell | frg 0 | wnd 128 | ts 300 | sn 0 | una 0 | len 0
                 {0x01, 0x02, 0x03, 0x04, 0x54, 0x00, 0x80, 0x00, 0x2C, 0x01, 0x00, 0x00, 0x00, 0x00,
                  0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}}),
    [](const auto& info) { return info.param.name; });

TEST(KcpPacking, FillsDatagramsUpToMtuExactly) {
    Capture capture;
    Kcp kcp(CONV, capture.Output());
    ASSERT_EQ(kcp.SetMtu(100), Kcp::OK);
    // With these settings all three segments leave in the single Update below, which the datagram
    // count relies on.
    kcp.SetNoDelay(0, 10, 0, true);
    // 24 + 26 = 50 bytes per segment: two fill 100 bytes exactly, a third would exceed it.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(kcp.Send(Bytes(26, static_cast<std::uint8_t>(i))), Kcp::OK);
    kcp.Update(0);

    ASSERT_EQ(capture.datagrams.size(), 2u);
    EXPECT_EQ(capture.datagrams[0].size(), 100u);
    EXPECT_EQ(capture.datagrams[1].size(), 50u);
    auto first = Parse(capture.datagrams[0]);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].sn, 0u);
    EXPECT_EQ(first[1].sn, 1u);
    EXPECT_EQ(Parse(capture.datagrams[1]).at(0).sn, 2u);
}

TEST(KcpPacking, AcksAndDataShareDatagrams) {
    Capture capture;
    Kcp kcp(CONV, capture.Output());
    kcp.SetNoDelay(0, 10, 0, true);
    // Three acks of 24 bytes and one push of 25 make 97 bytes, well within one datagram.
    for (std::uint32_t sn = 0; sn < 3; ++sn) ASSERT_EQ(kcp.Input(Push(sn, {'a'})), Kcp::OK);
    kcp.Send(Bytes{'b'});
    kcp.Update(0);

    ASSERT_EQ(capture.datagrams.size(), 1u);
    auto headers = Parse(capture.datagrams[0]);
    ASSERT_EQ(headers.size(), 4u);
    // Acks are written ahead of data in the same flush.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(headers[i].cmd, Kcp::CMD_ACK);
    EXPECT_EQ(headers[3].cmd, Kcp::CMD_PUSH);
    // una names the next segment expected: 0, 1 and 2 have arrived, so it is 3.
    EXPECT_EQ(headers[3].una, 3u);
}

TEST(KcpFragments, CountDownToZeroAndReassemble) {
    Capture capture;
    Kcp sender(CONV, capture.Output());
    ASSERT_EQ(sender.SetMtu(100), Kcp::OK);
    sender.SetNoDelay(0, 10, 0, true);
    const std::uint32_t mss = sender.Mss();
    ASSERT_EQ(mss, 76u);
    // 3 * 76 + 1 = 229 bytes, which forces a fourth fragment carrying a single byte.
    Bytes message(mss * 3 + 1);
    // Multiplying by 7 gives a different byte at each of the 229 positions, so swapped or repeated
    // fragments cannot go unnoticed.
    for (std::size_t i = 0; i < message.size(); ++i) message[i] = static_cast<std::uint8_t>(i * 7);
    ASSERT_EQ(sender.Send(message), Kcp::OK);
    sender.Update(0);

    std::vector<Header> headers;
    for (const auto& d : capture.datagrams) {
        for (const auto& h : Parse(d)) headers.push_back(h);
    }
    ASSERT_EQ(headers.size(), 4u);
    const std::uint8_t frgs[] = {3, 2, 1, 0};
    const std::uint32_t lens[] = {mss, mss, mss, 1};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(headers[i].frg, frgs[i]) << i;
        EXPECT_EQ(headers[i].len, lens[i]) << i;
        EXPECT_EQ(headers[i].sn, static_cast<std::uint32_t>(i));
    }

    // This side needs no output callback: the test only feeds it and reads from it.
    Kcp receiver(CONV, nullptr);
    ASSERT_EQ(receiver.SetMtu(100), Kcp::OK);
    // Last fragment first: nothing is complete until all have arrived.
    for (auto it = capture.datagrams.rbegin(); it != capture.datagrams.rend(); ++it) {
        // Checked before each Input, so it covers the states with none, one, two and three
        // fragments present. A full fragment fills its 100-byte datagram, so each datagram brings
        // exactly one.
        EXPECT_EQ(receiver.PeekSize(), Kcp::ERR_NO_MESSAGE);
        ASSERT_EQ(receiver.Input(*it), Kcp::OK);
    }
    ASSERT_EQ(receiver.PeekSize(), static_cast<int>(message.size()));
    Bytes out(message.size());
    ASSERT_EQ(receiver.Receive(out), static_cast<int>(message.size()));
    EXPECT_EQ(out, message);
}

// ---- Bad input ----

struct BadInputCase {
    std::string name;
    Bytes datagram;
    int expected;
};

void PrintTo(const BadInputCase& c, std::ostream* os) { *os << c.name; }

class KcpBadInputTest : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(KcpBadInputTest, IsRefusedWithoutEffect) {
    Capture capture;
    Kcp kcp(CONV, capture.Output());
    EXPECT_EQ(kcp.Input(GetParam().datagram), GetParam().expected);
    EXPECT_EQ(kcp.PeekSize(), Kcp::ERR_NO_MESSAGE);
    // Gives the engine a chance to send any ack it might have queued; without this call the empty
    // capture would prove little.
    kcp.Update(0);
    EXPECT_TRUE(capture.datagrams.empty()) << "a refused datagram must not be acknowledged";
    EXPECT_EQ(kcp.ReceiveBufferCount(), 0u);

    // The engine is still sound: the same first segment, sent well-formed, is taken.
    ASSERT_EQ(kcp.Input(Push(0, {'o', 'k'})), Kcp::OK);
    // A length of 2 shows that "ok" was stored. Had the leading 'a' of a refused datagram been
    // kept, it would occupy sn 0 and the new segment would count as a duplicate.
    Bytes out(8);
    EXPECT_EQ(kcp.Receive(out), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Datagrams, KcpBadInputTest,
    ::testing::Values(
        BadInputCase{"Empty", {}, Kcp::ERR_TRUNCATED},
        BadInputCase{"HeaderCutShort", Cut(Push(0, {'a'}), 23), Kcp::ERR_TRUNCATED},
        BadInputCase{"StrayBytesAfterGoodSegment", Concat(Push(0, {'a'}), Bytes(10, 0)), Kcp::ERR_TRUNCATED},
        BadInputCase{"WrongConversation", Segment(CONV + 1, Kcp::CMD_PUSH, 0, 32, 0, 0, 0, {'a'}, 1),
                     Kcp::ERR_WRONG_CONV},
        BadInputCase{"WrongConversationInSecondSegment",
                     Concat(Push(0, {'a'}), Segment(7, Kcp::CMD_PUSH, 0, 32, 0, 1, 0, {'b'}, 1)),
                     Kcp::ERR_WRONG_CONV},
        BadInputCase{"UnknownCommand", Segment(CONV, 85, 0, 32, 0, 0, 0, {'a'}, 1), Kcp::ERR_UNKNOWN_CMD},
        BadInputCase{"CommandZero", Segment(CONV, 0, 0, 32, 0, 0, 0, {}, 0), Kcp::ERR_UNKNOWN_CMD},
        BadInputCase{"LenOneBeyondData", Segment(CONV, Kcp::CMD_PUSH, 0, 32, 0, 0, 0, {'a', 'b'}, 3),
                     Kcp::ERR_LEN_BEYOND_DATA},
        BadInputCase{"LenHuge", Segment(CONV, Kcp::CMD_PUSH, 0, 32, 0, 0, 0, {'a'}, 0xFFFFFFFF),
                     Kcp::ERR_LEN_BEYOND_DATA},
        BadInputCase{"LenBeyondInSecondSegment",
                     Concat(Push(0, {'a'}), Segment(CONV, Kcp::CMD_PUSH, 0, 32, 0, 1, 0, {'b'}, 2)),
                     Kcp::ERR_LEN_BEYOND_DATA}),
    [](const auto& info) { return info.param.name; });

TEST(KcpBadInput, RandomAndMutatedBytesNeverBreakTheEngine) {
    // The fixed seed makes each run produce the same sequence.
    std::mt19937 random(12345);
    Capture capture;
    Kcp kcp(CONV, capture.Output());
    kcp.SetMtu(200);
    kcp.SetWindowSize(16, 16);
    // 64 + 27 + 24 = 115 bytes: a two-fragment message followed by an ack.
    const Bytes valid = Concat(Push(0, Bytes(40, 'v'), 1),
                               Concat(Push(1, Bytes(3, 'w')),
                                      Segment(CONV, Kcp::CMD_ACK, 0, 16, 5, 0, 1, {}, 0)));
    Bytes out(64 * 1024);
    std::uint32_t now = 0;
    for (int round = 0; round < 20000; ++round) {
        Bytes datagram;
        // Purely random bytes almost never carry the right conversation number, so the odd rounds
        // damage a valid datagram to reach the code behind that check.
        if (round % 2 == 0) {
            datagram.resize(random() % 120);
            for (auto& b : datagram) b = static_cast<std::uint8_t>(random());
        } else {
            datagram = valid;
            // One to four overwrites; positions may repeat and a new value may equal the old, so
            // some datagrams stay intact.
            const int flips = 1 + static_cast<int>(random() % 4);
            for (int i = 0; i < flips; ++i) {
                datagram[random() % datagram.size()] = static_cast<std::uint8_t>(random());
            }
            // The + 1 lets the full length come up too, so not every datagram is cut.
            datagram.resize(random() % (datagram.size() + 1));
        }
        const int result = kcp.Input(datagram);
        // Relies on the refusal codes being consecutive values, with ERR_TRUNCATED the highest and
        // ERR_LEN_BEYOND_DATA the lowest.
        EXPECT_TRUE(result == Kcp::OK || (result <= Kcp::ERR_TRUNCATED && result >= Kcp::ERR_LEN_BEYOND_DATA));
        if (round % 7 == 0) kcp.Send(Bytes(1 + random() % 500, 's'));
        // The step may be 0, so Update also sees the same time twice in a row.
        now += random() % 50;
        kcp.Update(now);
        const int size = kcp.PeekSize();
        if (size >= 0) {
            EXPECT_GT(size, 0);
            EXPECT_EQ(kcp.Receive(out), size);
        }
    }
    for (const auto& d : capture.datagrams) EXPECT_LE(d.size(), 200u);
}

// ---- Sending ----

struct SendCase {
    std::string name;
    std::uint32_t receiveWindow;
    std::size_t size;  // bytes
    int expected;
};

void PrintTo(const SendCase& c, std::ostream* os) { *os << c.name; }

class KcpSendLimitTest : public ::testing::TestWithParam<SendCase> {};

TEST_P(KcpSendLimitTest, RefusesWhatCannotBeReassembled) {
    Kcp kcp(CONV, nullptr);
    ASSERT_EQ(kcp.SetWindowSize(32, GetParam().receiveWindow), Kcp::OK);
    EXPECT_EQ(kcp.Send(Bytes(GetParam().size, 'm')), GetParam().expected);
    // WaitSnd counts segments, hence the rounding up: 4 * MSS bytes give 4. A refused message must
    // leave nothing queued, not even its first fragments.
    EXPECT_EQ(kcp.WaitSnd(), GetParam().expected == Kcp::OK ? (GetParam().size + kcp.Mss() - 1) / kcp.Mss() : 0u);
}

// Has to equal what Mss() returns for an engine whose MTU was never changed.
constexpr std::size_t MSS = Kcp::MTU_DEFAULT - Kcp::OVERHEAD;

// The smaller of two limits decides: 255 fragments, or the engine's own receive window. With a
// window of 4, one byte beyond 4 * MSS needs a fifth fragment and is refused.
INSTANTIATE_TEST_SUITE_P(
    Messages, KcpSendLimitTest,
    ::testing::Values(SendCase{"Empty", 4096, 0, Kcp::ERR_EMPTY},
                      SendCase{"OneByte", 4096, 1, Kcp::OK},
                      SendCase{"MaxFragments", 4096, 255 * MSS, Kcp::OK},
                      SendCase{"OneFragmentTooMany", 4096, 255 * MSS + 1, Kcp::ERR_TOO_MANY_FRAGMENTS},
                      SendCase{"FillsSmallReceiveWindow", 4, 4 * MSS, Kcp::OK},
                      SendCase{"BeyondSmallReceiveWindow", 4, 4 * MSS + 1, Kcp::ERR_TOO_MANY_FRAGMENTS}),
    [](const auto& info) { return info.param.name; });

TEST(KcpSend, FlushBeforeFirstUpdateSendsQueuedData) {
    Capture capture;
    Kcp kcp(CONV, capture.Output());
    kcp.SetNoDelay(1, 10, 2, true);
    ASSERT_EQ(kcp.Send(Bytes{1, 2, 3}), Kcp::OK);
    kcp.Flush();

    ASSERT_EQ(capture.datagrams.size(), 1u);
    auto headers = Parse(capture.datagrams[0]);
    ASSERT_EQ(headers.size(), 1u);
    EXPECT_EQ(headers[0].cmd, Kcp::CMD_PUSH);
    EXPECT_EQ(headers[0].len, 3u);
    EXPECT_EQ(kcp.SendQueueCount(), 0u);
    // Once sent, the segment moves from the queue to the send buffer and waits there for its ack.
    EXPECT_EQ(kcp.SendBufferCount(), 1u);
}

TEST(KcpReceive, TooSmallBufferLeavesMessageQueued) {
    Kcp kcp(CONV, nullptr);
    ASSERT_EQ(kcp.Input(Push(0, {'a', 'b', 'c'})), Kcp::OK);
    Bytes small(2);
    EXPECT_EQ(kcp.Receive(small), Kcp::ERR_BUFFER_TOO_SMALL);
    Bytes enough(3);
    EXPECT_EQ(kcp.Receive(enough), 3);
    EXPECT_EQ(enough, (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(kcp.Receive(enough), Kcp::ERR_NO_MESSAGE);
}

TEST(KcpReceive, OrdersDropsDuplicatesAndSkipsEmptyMessages) {
    Kcp kcp(CONV, nullptr);
    // sn 2, 0, 2 again, an empty message at sn 1, then sn 3; one out-of-window segment.
    ASSERT_EQ(kcp.Input(Push(2, {'c'})), Kcp::OK);
    ASSERT_EQ(kcp.Input(Push(0, {'a'})), Kcp::OK);
    // The different byte would reveal a duplicate that replaced the stored segment.
    ASSERT_EQ(kcp.Input(Push(2, {'X'})), Kcp::OK);
    // Beyond the window the segment is dropped, but Input still reports OK: it is not malformed.
    ASSERT_EQ(kcp.Input(Push(Kcp::WND_RCV_DEFAULT + 5, {'Z'})), Kcp::OK);
    // Fills the gap at sn 1, which releases sn 2 behind it.
    ASSERT_EQ(kcp.Input(Push(1, {})), Kcp::OK);
    ASSERT_EQ(kcp.Input(Push(3, {'d'})), Kcp::OK);

    std::string got;
    Bytes out(16);
    // Stops at the first result that is not positive. If the empty message were handed out as size
    // 0, the loop would end after "a".
    for (int size; (size = kcp.Receive(out)) > 0;) got.append(out.begin(), out.begin() + size);
    EXPECT_EQ(got, "acd");
    EXPECT_EQ(kcp.ReceiveBufferCount(), 0u);
}

// ---- Timers ----

struct RetransmitCase {
    std::string name;
    int nodelay;
    std::vector<std::uint32_t> sendTimes;  // ms of the first transmissions of an unacknowledged segment
};

void PrintTo(const RetransmitCase& c, std::ostream* os) { *os << c.name; }

class KcpRetransmitTest : public ::testing::TestWithParam<RetransmitCase> {};

TEST_P(KcpRetransmitTest, BacksOffWithoutAck) {
    std::vector<std::uint32_t> times;
    std::uint32_t now = 0;
    // now is captured by reference, so each entry is the clock value of the Update that caused the
    // send.
    Kcp kcp(CONV, [&](std::span<const std::uint8_t>) { times.push_back(now); });
    kcp.SetNoDelay(GetParam().nodelay, 10, 0, true);
    kcp.Send(Bytes{'x'});
    const auto& expected = GetParam().sendTimes;
    // Steps one millisecond at a time and runs slightly past the last expected send, so early or
    // extra transmissions also fail the comparison.
    for (; now <= expected.back() + 5; ++now) kcp.Update(now);
    EXPECT_EQ(times, expected);
}

// Normal: 200 + 25 = 225, sent at the 230 flush, then 400 later at 630 and 800 later at 1430.
// NoDelay: waits of 200, 300 and 450 give 200, 500 and 950.
INSTANTIATE_TEST_SUITE_P(
    Modes, KcpRetransmitTest,
    ::testing::Values(
        // rto 200 (+1/8 on the first), doubling; flushes fall on the 10 ms grid.
        RetransmitCase{"Normal", 0, {0, 230, 630, 1430}},
        // rto 200, growing by half each time.
        RetransmitCase{"NoDelay", 1, {0, 200, 500, 950}}),
    [](const auto& info) { return info.param.name; });

TEST(KcpTimers, CheckNamesNextDueTime) {
    Kcp kcp(CONV, nullptr);
    kcp.SetNoDelay(1, 10, 0, true);
    EXPECT_EQ(kcp.Check(5), 5u) << "before the first update it is due at once";
    kcp.Send(Bytes{'x'});
    kcp.Update(1000);
    // Check returns a point in time, not a delay: the flush at 1000 puts the next at 1010, well
    // before the retransmission is due.
    EXPECT_EQ(kcp.Check(1000), 1010u);
    EXPECT_EQ(kcp.Check(1004), 1010u);
    EXPECT_EQ(kcp.Check(1010), 1010u);
}

}  // namespace
}  // namespace Corvel
