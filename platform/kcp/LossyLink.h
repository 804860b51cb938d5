#pragma once

// An in-memory datagram link between two sides (0 and 1) for tests and benchmarks of protocol
// engines: it drops, duplicates and delays (hence reorders) datagrams with a seeded generator, on
// a millisecond clock that the caller advances. Deterministic for a given seed and call sequence.

#include <algorithm>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace Corvel {

class LossyLink {
public:
    struct Settings {
        std::uint32_t lossPercent = 0;       // datagrams dropped
        std::uint32_t duplicatePercent = 0;  // datagrams delivered twice
        std::uint32_t latencyMs = 10;        // one-way base delay
        std::uint32_t jitterMs = 0;          // extra random delay 0..jitterMs, which reorders
        std::uint32_t seed = 1;
    };

    explicit LossyLink(Settings settings) : settings_(settings), random_(settings.seed) {}

    // Puts a datagram sent at nowMs by side `from` on the way to the other side.
    void Send(int from, std::span<const std::uint8_t> datagram, std::uint32_t nowMs) {
        ++sent_;
        if (Percent() < settings_.lossPercent) {
            ++dropped_;
            return;
        }
        const int copies = Percent() < settings_.duplicatePercent ? 2 : 1;
        for (int i = 0; i < copies; ++i) {
            const std::uint32_t jitter = settings_.jitterMs == 0 ? 0 : random_() % (settings_.jitterMs + 1);
            inFlight_.push_back({1 - from, nowMs + settings_.latencyMs + jitter,
                                 std::vector<std::uint8_t>(datagram.begin(), datagram.end())});
        }
    }

    // Hands every datagram due at nowMs to deliver(toSide, bytes), earliest due first.
    template <typename Deliver>
    void DeliverDue(std::uint32_t nowMs, Deliver&& deliver) {
        std::vector<Packet> due;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < inFlight_.size(); ++i) {
            if (static_cast<std::int32_t>(nowMs - inFlight_[i].dueMs) >= 0) {
                due.push_back(std::move(inFlight_[i]));
            } else {
                if (kept != i) inFlight_[kept] = std::move(inFlight_[i]);
                ++kept;
            }
        }
        inFlight_.resize(kept);
        // Overdue age, not the raw time, so that the order holds across the 32-bit wrap.
        std::stable_sort(due.begin(), due.end(), [nowMs](const Packet& a, const Packet& b) {
            return nowMs - a.dueMs > nowMs - b.dueMs;
        });
        for (const auto& packet : due) deliver(packet.to, std::span<const std::uint8_t>(packet.bytes));
    }

    std::size_t InFlight() const { return inFlight_.size(); }
    std::uint64_t Sent() const { return sent_; }
    std::uint64_t Dropped() const { return dropped_; }

private:
    struct Packet {
        int to;
        std::uint32_t dueMs;
        std::vector<std::uint8_t> bytes;
    };

    std::uint32_t Percent() { return random_() % 100; }

    Settings settings_;
    std::mt19937 random_;
    std::vector<Packet> inFlight_;
    std::uint64_t sent_ = 0;
    std::uint64_t dropped_ = 0;
};

}  // namespace Corvel
