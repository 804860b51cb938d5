#pragma once
// Faults on the wire of a KCP binding for tests, through its wire hook: go silent (read and drop
// everything, send nothing), withhold the handshake answer, swap outgoing datagrams in pairs (a
// datagram left alone leaves on its own after HOLD), or send each outgoing datagram twice.
//
// Threads: the switches are safe from any thread; the hook runs on the binding's thread.

#include "server/KcpBinding.h"

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace Corvel::Peers {

class KcpWireFaults final : public Server::KcpWireHook {
public:
    static constexpr std::chrono::milliseconds HOLD{5};

    void SetSilent(bool on) { silent_ = on; }
    void SetAnswerHandshake(bool on) { answerHandshake_ = on; }
    void SetReorder(bool on) { reorder_ = on; }
    void SetDuplicate(bool on) { duplicate_ = on; }

    bool Incoming(std::span<const std::uint8_t>) override { return !silent_; }
    std::vector<Datagram> Outgoing(int connection, Datagram datagram) override {
        if (silent_) return {};
        if (reorder_) {
            std::lock_guard lock(mutex_);
            auto held = held_.find(connection);
            if (held == held_.end()) {
                held_.emplace(connection, Held{std::move(datagram), std::chrono::steady_clock::now()});
                return {};
            }
            std::vector<Datagram> out{std::move(datagram), std::move(held->second.datagram)};
            held_.erase(held);
            return out;
        }
        if (duplicate_) return {datagram, datagram};
        return {std::move(datagram)};
    }
    std::vector<std::pair<int, Datagram>> Due() override {
        std::lock_guard lock(mutex_);
        std::vector<std::pair<int, Datagram>> due;
        const auto now = std::chrono::steady_clock::now();
        for (auto it = held_.begin(); it != held_.end();) {
            if (now - it->second.since < HOLD) {
                ++it;
                continue;
            }
            due.emplace_back(it->first, std::move(it->second.datagram));
            it = held_.erase(it);
        }
        return due;
    }
    bool AnswersHandshake(int) override { return answerHandshake_; }

private:
    struct Held {
        Datagram datagram;
        std::chrono::steady_clock::time_point since;
    };
    std::atomic<bool> silent_{false};
    std::atomic<bool> answerHandshake_{true};
    std::atomic<bool> reorder_{false};
    std::atomic<bool> duplicate_{false};
    std::mutex mutex_;
    std::map<int, Held> held_;
};

}  // namespace Corvel::Peers
