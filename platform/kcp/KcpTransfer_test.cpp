// Two engines talking over an in-memory lossy link on a manual millisecond counter.

#include "platform/kcp/Kcp.h"
#include "platform/kcp/LossyLink.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace Corvel {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t CONV = 0;
constexpr std::uint32_t TRANSFER_LIMIT_MS = 120000;  // simulated; a sound engine needs far less

struct EngineSettings {
    int nodelay = 0;
    int intervalMs = 100;
    int resend = 0;
    bool noCwnd = false;
    std::uint32_t sendWindow = Kcp::WND_SND_DEFAULT;
    std::uint32_t receiveWindow = Kcp::WND_RCV_DEFAULT;
    std::uint32_t mtu = Kcp::MTU_DEFAULT;
    std::uint32_t deadLink = Kcp::DEAD_LINK_DEFAULT;
};

// What the reliable connection runs with.
const EngineSettings CONNECTION{1, 10, 2, true, 4096, 4096, 1199, 40};
const EngineSettings DEFAULTS{};

// Two engines, side 0 and side 1, joined by a LossyLink; Step() is one millisecond.
class EnginePair {
public:
    EnginePair(const EngineSettings& settings, LossyLink::Settings link, std::uint32_t startMs)
        : link_(link), now_(startMs) {
        for (int side = 0; side < 2; ++side) {
            kcp_[side] = std::make_unique<Kcp>(
                CONV, [this, side](std::span<const std::uint8_t> d) { link_.Send(side, d, now_); });
            Kcp& kcp = *kcp_[side];
            kcp.SetNoDelay(settings.nodelay, settings.intervalMs, settings.resend, settings.noCwnd);
            EXPECT_EQ(kcp.SetWindowSize(settings.sendWindow, settings.receiveWindow), Kcp::OK);
            EXPECT_EQ(kcp.SetMtu(settings.mtu), Kcp::OK);
            EXPECT_EQ(kcp.SetDeadLink(settings.deadLink), Kcp::OK);
        }
    }

    Kcp& operator[](int side) { return *kcp_[side]; }
    std::uint32_t Now() const { return now_; }
    LossyLink& Link() { return link_; }

    void Step() {
        link_.DeliverDue(now_, [this](int to, std::span<const std::uint8_t> d) {
            EXPECT_EQ(kcp_[to]->Input(d), Kcp::OK);
        });
        kcp_[0]->Update(now_);
        kcp_[1]->Update(now_);
        ++now_;
    }

    // Takes every complete message waiting at side.
    std::vector<Bytes> Drain(int side) {
        std::vector<Bytes> messages;
        for (int size; (size = kcp_[side]->PeekSize()) > 0;) {
            Bytes message(static_cast<std::size_t>(size));
            EXPECT_EQ(kcp_[side]->Receive(message), size);
            messages.push_back(std::move(message));
        }
        return messages;
    }

private:
    LossyLink link_;
    std::uint32_t now_;
    std::unique_ptr<Kcp> kcp_[2];
};

// Messages of mixed sizes (single bytes up to multi-fragment ones), each filled with a pattern
// that tells its index and byte position apart, summing to at least totalBytes.
std::vector<Bytes> MakeMessages(std::size_t totalBytes, std::uint32_t seed) {
    std::mt19937 random(seed);
    const std::size_t sizes[] = {1, 2, 17, 100, 1174, 1175, 1176, 2350, 4000, 20000};
    std::vector<Bytes> messages;
    std::size_t total = 0;
    while (total < totalBytes) {
        Bytes message(sizes[random() % std::size(sizes)] + random() % 3);
        for (std::size_t i = 0; i < message.size(); ++i) {
            message[i] = static_cast<std::uint8_t>(messages.size() * 31 + i * 7 + (i >> 8));
        }
        total += message.size();
        messages.push_back(std::move(message));
    }
    return messages;
}

struct TransferCase {
    std::string name;
    EngineSettings engine;
    std::uint32_t startMs;
    std::uint32_t lossPercent;
};

void PrintTo(const TransferCase& c, std::ostream* os) { *os << c.name; }

class KcpTransferTest : public ::testing::TestWithParam<TransferCase> {};

TEST_P(KcpTransferTest, DeliversEverythingInOrderOverBadLink) {
    const auto& param = GetParam();
    LossyLink::Settings link;
    link.lossPercent = param.lossPercent;
    link.duplicatePercent = 10;
    link.latencyMs = 10;
    link.jitterMs = 30;
    link.seed = 77;
    EnginePair pair(param.engine, link, param.startMs);

    // 300 KB one way, a smaller stream the other way at the same time.
    const std::vector<Bytes> outgoing[2] = {MakeMessages(300 * 1024, 1), MakeMessages(30 * 1024, 2)};
    std::size_t nextToSend[2] = {0, 0};
    std::vector<Bytes> received[2];

    const std::uint32_t start = param.startMs;
    while (received[1].size() < outgoing[0].size() || received[0].size() < outgoing[1].size()) {
        ASSERT_LT(pair.Now() - start, TRANSFER_LIMIT_MS)
            << "stalled: " << received[1].size() << "/" << outgoing[0].size() << " and "
            << received[0].size() << "/" << outgoing[1].size();
        for (int side = 0; side < 2; ++side) {
            while (nextToSend[side] < outgoing[side].size() && pair[side].WaitSnd() < 256) {
                ASSERT_EQ(pair[side].Send(outgoing[side][nextToSend[side]]), Kcp::OK);
                ++nextToSend[side];
            }
        }
        pair.Step();
        for (int side = 0; side < 2; ++side) {
            for (auto& message : pair.Drain(side)) received[side].push_back(std::move(message));
        }
    }

    ASSERT_EQ(received[1].size(), outgoing[0].size());
    ASSERT_EQ(received[0].size(), outgoing[1].size());
    for (std::size_t i = 0; i < outgoing[0].size(); ++i) {
        ASSERT_EQ(received[1][i], outgoing[0][i]) << i;
    }
    for (std::size_t i = 0; i < outgoing[1].size(); ++i) {
        ASSERT_EQ(received[0][i], outgoing[1][i]) << i;
    }
    EXPECT_EQ(pair[0].State(), Kcp::STATE_OK);
    EXPECT_EQ(pair[1].State(), Kcp::STATE_OK);
    if (param.lossPercent > 0) {
        EXPECT_GT(pair.Link().Dropped(), 0u);
    }
    if (start > 0xFFFF0000u) {
        EXPECT_LT(pair.Now(), start) << "the transfer should have run across the 32-bit wrap";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Links, KcpTransferTest,
    ::testing::Values(TransferCase{"ConnectionSettingsCleanLink", CONNECTION, 0, 0},
                      TransferCase{"ConnectionSettingsLossy", CONNECTION, 0, 30},
                      TransferCase{"DefaultSettingsLossy", DEFAULTS, 0, 30},
                      TransferCase{"ConnectionSettingsAcrossTimeWrap", CONNECTION, 0xFFFFFF00u, 30},
                      TransferCase{"DefaultSettingsAcrossTimeWrap", DEFAULTS, 0xFFFFFF00u, 30}),
    [](const auto& info) { return info.param.name; });

struct DeadLinkCase {
    std::string name;
    EngineSettings engine;
};

void PrintTo(const DeadLinkCase& c, std::ostream* os) { *os << c.name; }

class KcpDeadLinkTest : public ::testing::TestWithParam<DeadLinkCase> {};

TEST_P(KcpDeadLinkTest, BecomesDeadAfterLimitOfTransmissions) {
    const auto& engine = GetParam().engine;
    // Nothing ever comes back; time jumps straight to each moment the engine asks for.
    std::uint32_t transmissions = 0;
    std::uint32_t transmissionsWhileAlive = 0;
    Kcp kcp(CONV, [&](std::span<const std::uint8_t>) { ++transmissions; });
    kcp.SetNoDelay(engine.nodelay, engine.intervalMs, engine.resend, engine.noCwnd);
    ASSERT_EQ(kcp.SetDeadLink(engine.deadLink), Kcp::OK);
    ASSERT_EQ(kcp.Send(Bytes{'h', 'e', 'l', 'l', 'o'}), Kcp::OK);

    std::uint32_t now = 0xFFFF0000u;  // the backoff also runs across the wrap
    for (int updates = 0; kcp.State() == Kcp::STATE_OK; ++updates) {
        ASSERT_LT(updates, 1000000);
        transmissionsWhileAlive = transmissions;
        ASSERT_LT(transmissions, engine.deadLink) << "still alive after the limit";
        now = kcp.Check(now);
        kcp.Update(now);
        now += 1;
    }
    EXPECT_EQ(kcp.State(), Kcp::STATE_DEAD);
    EXPECT_EQ(transmissions, engine.deadLink);
    EXPECT_EQ(transmissionsWhileAlive, engine.deadLink - 1);
    EXPECT_EQ(kcp.WaitSnd(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Settings, KcpDeadLinkTest,
                         ::testing::Values(DeadLinkCase{"Connection", CONNECTION},
                                           DeadLinkCase{"Defaults", DEFAULTS}),
                         [](const auto& info) { return info.param.name; });

TEST(KcpWindow, FullReceiverStallsSenderUntilReadingReopensIt) {
    EngineSettings small = CONNECTION;
    small.receiveWindow = 4;
    LossyLink::Settings link;
    link.latencyMs = 5;
    EnginePair pair(small, link, 0);
    // Let the sender learn the receiver's window first.
    ASSERT_EQ(pair[1].Send(Bytes{'w'}), Kcp::OK);
    for (int ms = 0; ms < 100; ++ms) pair.Step();
    ASSERT_EQ(pair[0].RemoteWindow(), 4u);

    for (int i = 0; i < 10; ++i) ASSERT_EQ(pair[0].Send(Bytes{static_cast<std::uint8_t>(i)}), Kcp::OK);
    for (int ms = 0; ms < 500; ++ms) pair.Step();
    EXPECT_EQ(pair[1].ReceiveQueueCount(), 4u) << "the receiver takes no more than its window";
    EXPECT_EQ(pair[0].RemoteWindow(), 0u);
    EXPECT_EQ(pair[0].SendBufferCount(), 0u);
    EXPECT_EQ(pair[0].SendQueueCount(), 6u) << "nothing beyond the peer's window is sent";

    std::vector<Bytes> got;
    for (int ms = 0; ms < 100 && got.size() < 10; ++ms) {
        for (auto& m : pair.Drain(1)) got.push_back(std::move(m));
        pair.Step();
    }
    ASSERT_EQ(got.size(), 10u) << "reading tells the sender its window at once, no probe needed";
    for (int i = 0; i < 10; ++i) EXPECT_EQ(got[i], Bytes{static_cast<std::uint8_t>(i)});
}

TEST(KcpResend, SkippedSegmentIsResentBeforeItsTimeout) {
    // Drop only the first datagram side 0 sends; the acks of the later ones skip its segment.
    std::uint32_t now = 0;
    int sent = 0;
    std::vector<std::uint32_t> sendTimesOfFirst;
    std::unique_ptr<Kcp> receiver;
    std::vector<Bytes> toReceiver;
    Kcp sender(CONV, [&](std::span<const std::uint8_t> d) {
        if (d[4] == Kcp::CMD_PUSH && d[12] == 0) sendTimesOfFirst.push_back(now);
        if (sent++ > 0) toReceiver.emplace_back(d.begin(), d.end());
    });
    std::vector<Bytes> toSender;
    receiver = std::make_unique<Kcp>(CONV, [&](std::span<const std::uint8_t> d) { toSender.emplace_back(d.begin(), d.end()); });
    for (Kcp* kcp : {&sender, receiver.get()}) {
        kcp->SetNoDelay(1, 10, 2, true);
        kcp->SetMtu(100);
    }
    // One message per flush, so that each later ack arrives in its own datagram.
    for (; now < 150 && (now < 40 || sender.WaitSnd() > 0); ++now) {
        if (now % 10 == 0 && now < 40) sender.Send(Bytes(60, static_cast<std::uint8_t>(now)));
        for (auto& d : toReceiver) receiver->Input(d);
        toReceiver.clear();
        for (auto& d : toSender) sender.Input(d);
        toSender.clear();
        sender.Update(now);
        receiver->Update(now);
    }
    EXPECT_EQ(sender.WaitSnd(), 0u);
    ASSERT_EQ(sendTimesOfFirst.size(), 2u);
    EXPECT_LT(sendTimesOfFirst[1], Kcp::RTO_DEFAULT_MS) << "resent on skipped acks, not on its timeout";
}

struct RtoCase {
    std::string name;
    int nodelay;
    std::uint32_t latencyMs;
    std::uint32_t minRto;
    std::uint32_t maxRto;
};

void PrintTo(const RtoCase& c, std::ostream* os) { *os << c.name; }

class KcpRtoTest : public ::testing::TestWithParam<RtoCase> {};

TEST_P(KcpRtoTest, FollowsRoundTripWithinClamp) {
    EngineSettings settings = CONNECTION;
    settings.nodelay = GetParam().nodelay;
    LossyLink::Settings link;
    link.latencyMs = GetParam().latencyMs;
    EnginePair pair(settings, link, 0);
    for (int i = 0; i < 200; ++i) {
        if (i % 10 == 0) pair[0].Send(Bytes(10, 'r'));
        for (int ms = 0; ms < 10; ++ms) pair.Step();
        pair.Drain(1);
    }
    EXPECT_GE(pair[0].RtoMs(), GetParam().minRto);
    EXPECT_LE(pair[0].RtoMs(), GetParam().maxRto);
}

INSTANTIATE_TEST_SUITE_P(
    Links, KcpRtoTest,
    ::testing::Values(RtoCase{"FastLinkNoDelayClampsAt30", 1, 1, Kcp::RTO_NODELAY_MIN_MS, Kcp::RTO_NODELAY_MIN_MS},
                      RtoCase{"FastLinkNormalClampsAt100", 0, 1, Kcp::RTO_MIN_MS, Kcp::RTO_MIN_MS},
                      // round trip 200 ms plus up to one flush interval of ack delay
                      RtoCase{"SlowLinkFollowsRoundTrip", 1, 100, 200, 260}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace Corvel
