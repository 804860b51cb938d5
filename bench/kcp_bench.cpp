// The KCP engine over an in-memory link with loss, on simulated milliseconds: delivery latency
// of paced messages (median and 99th percentile, simulated ms) and bulk throughput.
// Run: kcp_bench [--benchmark_filter=Latency]

#include "platform/kcp/Kcp.h"
#include "platform/kcp/LossyLink.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using Corvel::Kcp;
using Corvel::LossyLink;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t LINK_LATENCY_MS = 10;  // one way
constexpr std::uint32_t LINK_JITTER_MS = 5;
constexpr std::uint32_t LATENCY_MESSAGES = 500;
constexpr std::uint32_t LATENCY_MESSAGE_BYTES = 200;
constexpr std::uint32_t LATENCY_SEND_EVERY_MS = 10;
constexpr std::size_t THROUGHPUT_BYTES = 1024 * 1024;
constexpr std::size_t THROUGHPUT_MESSAGE_BYTES = 1000;
// The bulk sender stops topping up at this many, so its queue stays bounded while the link is
// slower than the loop that fills it.
constexpr std::size_t THROUGHPUT_MAX_WAITING = 1024;  // segments queued at the sender
// Simulated time, ten minutes: it ends a run whose messages stop arriving, which would otherwise
// loop forever.
constexpr std::uint32_t GIVE_UP_MS = 600000;

// Two engines set up as the reliable connection runs them, one millisecond per Step().
class Pair {
public:
    // The output callbacks capture this, so a Pair has to stay at the address where it was built.
    Pair(std::uint32_t lossPercent, std::uint32_t seed)
        : link_({lossPercent, 0, LINK_LATENCY_MS, LINK_JITTER_MS, seed}) {
        for (int side = 0; side < 2; ++side) {
            kcp_[side] = std::make_unique<Kcp>(
                0, [this, side](std::span<const std::uint8_t> d) { link_.Send(side, d, now_); });
            kcp_[side]->SetNoDelay(1, 10, 2, true);
            kcp_[side]->SetWindowSize(4096, 4096);
            // A 1000-byte bulk message and KCP's 24-byte header fit in one segment, so waiting
            // segments count messages there.
            kcp_[side]->SetMtu(1199);
            kcp_[side]->SetDeadLink(40);
        }
    }

    Kcp& operator[](int side) { return *kcp_[side]; }
    std::uint32_t Now() const { return now_; }

    // Both engines see the same millisecond: due packets go in first, so the updates can already
    // react to them, and the clock moves last.
    void Step() {
        link_.DeliverDue(now_, [this](int to, std::span<const std::uint8_t> d) { kcp_[to]->Input(d); });
        kcp_[0]->Update(now_);
        kcp_[1]->Update(now_);
        ++now_;
    }

private:
    LossyLink link_;
    std::uint32_t now_ = 0;
    // Declared after the link and the clock, so the engines are destroyed before what their
    // callbacks use.
    std::unique_ptr<Kcp> kcp_[2];
};

// Nearest rank on a sorted copy: for 500 values, 0.99 gives 0.99 * 499 + 0.5 = 494.51, so index
// 494.
double Percentile(std::vector<std::uint32_t> values, double fraction) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

void BM_KcpLatency(benchmark::State& state) {
    const auto loss = static_cast<std::uint32_t>(state.range(0));
    std::vector<std::uint32_t> latencies;
    std::uint32_t seed = 1;
    Bytes buffer(64 * 1024);
    for (auto _ : state) {
        // A fresh pair per iteration starts again at time 0; seeds count up from 1, so iterations
        // differ but a rerun uses the same ones.
        Pair pair(loss, seed++);
        std::vector<std::uint32_t> sentAt;
        std::size_t received = 0;
        while (received < LATENCY_MESSAGES && pair.Now() < GIVE_UP_MS) {
            // The clock visits each millisecond once, so the sends fall at 0, 10, ... 4990,
            // whether or not earlier messages have arrived.
            if (sentAt.size() < LATENCY_MESSAGES && pair.Now() % LATENCY_SEND_EVERY_MS == 0) {
                Bytes message(LATENCY_MESSAGE_BYTES);
                const auto index = static_cast<std::uint32_t>(sentAt.size());
                // The first four bytes carry the message's index, with which the receiving side
                // looks up its send time.
                std::copy_n(reinterpret_cast<const std::uint8_t*>(&index), sizeof index, message.begin());
                pair[0].Send(message);
                sentAt.push_back(pair.Now());
            }
            pair.Step();
            for (int size; (size = pair[1].Receive(buffer)) > 0; ++received) {
                std::uint32_t index = 0;
                std::copy_n(buffer.begin(), sizeof index, reinterpret_cast<std::uint8_t*>(&index));
                // Step() has already advanced the clock, so a message sent at 0 and delivered
                // during millisecond 15 counts as 16.
                latencies.push_back(pair.Now() - sentAt.at(index));
            }
        }
        if (received < LATENCY_MESSAGES) state.SkipWithError("messages were not delivered");
    }
    state.counters["median_ms"] = Percentile(latencies, 0.5);
    state.counters["p99_ms"] = Percentile(latencies, 0.99);
    state.SetItemsProcessed(static_cast<std::int64_t>(latencies.size()));
}

void BM_KcpThroughput(benchmark::State& state) {
    const auto loss = static_cast<std::uint32_t>(state.range(0));
    std::uint64_t simulatedMs = 0;
    std::uint64_t delivered = 0;
    std::uint32_t seed = 1;
    const Bytes message(THROUGHPUT_MESSAGE_BYTES, 0x5A);
    Bytes buffer(64 * 1024);
    for (auto _ : state) {
        Pair pair(loss, seed++);
        std::size_t sent = 0;
        std::size_t received = 0;
        while (received < THROUGHPUT_BYTES && pair.Now() < GIVE_UP_MS) {
            // Whole messages only: 1049 of them, 1,049,000 bytes, are sent, and as 1048 fall short
            // of the target, the last must arrive too.
            while (sent < THROUGHPUT_BYTES && pair[0].WaitSnd() < THROUGHPUT_MAX_WAITING) {
                pair[0].Send(message);
                sent += message.size();
            }
            pair.Step();
            for (int size; (size = pair[1].Receive(buffer)) > 0;) received += static_cast<std::size_t>(size);
        }
        if (received < THROUGHPUT_BYTES) state.SkipWithError("transfer did not finish");
        simulatedMs += pair.Now();
        delivered += received;
    }
    // This rate is over measured machine time, so it shows the cost of running the engines and the
    // link.
    state.SetBytesProcessed(static_cast<std::int64_t>(delivered));
    // Throughput as the protocol achieves it on the simulated link, independent of this machine.
    state.counters["simulated_KBps"] =
        simulatedMs == 0 ? 0.0 : static_cast<double>(delivered) / 1024.0 / (static_cast<double>(simulatedMs) / 1000.0);
}

BENCHMARK(BM_KcpLatency)->Arg(0)->Arg(10)->Arg(30)->ArgName("loss_percent")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KcpThroughput)->Arg(0)->Arg(10)->Arg(30)->ArgName("loss_percent")->Unit(benchmark::kMillisecond);

}  // namespace
