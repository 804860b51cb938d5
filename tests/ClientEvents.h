#pragma once
// Records what a request client raises, for the tests that drive one against a loopback server:
// the names of its connection events in order, the replies and pushes it delivered, and the
// thread of every delivery. Safe from any thread.

#include "backend/record/BrivoObject.h"
#include "backend/transport/BrivoClient.h"
#include "platform/runtime/Event.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Corvel::Brivo::Testing {

struct Heard {
    std::string type;
    std::string code;
    BrivoObjectPtr data;
    int id = 0;
};

class ClientEvents {
public:
    // Listed: each delivered message also stands as "MessageReceived" among the event names.
    enum class Messages { Apart, Listed };

    explicit ClientEvents(Messages messages = Messages::Apart) : listMessages_(messages == Messages::Listed) {}

    void Attach(BrivoClient& client) {
        client.ConnectionOpened.Add(Event<>::Make(this, "opened", [this] { Note("ConnectionOpened"); }));
        client.ConnectionClosed.Add(Event<>::Make(this, "closed", [this] { Note("ConnectionClosed"); }));
        client.UdpConnectionFailed.Add(Event<>::Make(this, "udp", [this] { Note("UdpConnectionFailed"); }));
        client.MessageReceived.Add(BrivoClient::MessageReceivedHandler::Make(
            this, "message", [this](const std::string& type, const std::string& code, const BrivoObjectPtr& data, int id) {
                std::lock_guard lock(mutex_);
                if (listMessages_) names_.push_back("MessageReceived");
                threads_.push_back(std::this_thread::get_id());
                heard_.push_back({type, code, data, id});
            }));
    }

    std::vector<std::string> Names() const {
        std::lock_guard lock(mutex_);
        return names_;
    }
    int Count(const std::string& name) const {
        std::lock_guard lock(mutex_);
        return static_cast<int>(std::count(names_.begin(), names_.end(), name));
    }
    // The first message of that type and number heard so far; id -1 takes any number.
    std::optional<Heard> Find(const std::string& type, int id = -1) const {
        std::lock_guard lock(mutex_);
        for (const auto& h : heard_)
            if (h.type == type && (id < 0 || h.id == id)) return h;
        return std::nullopt;
    }
    std::vector<std::thread::id> Threads() const {
        std::lock_guard lock(mutex_);
        return threads_;
    }

private:
    void Note(const char* name) {
        std::lock_guard lock(mutex_);
        names_.push_back(name);
        threads_.push_back(std::this_thread::get_id());
    }

    const bool listMessages_;
    mutable std::mutex mutex_;
    std::vector<std::string> names_;
    std::vector<std::thread::id> threads_;
    std::vector<Heard> heard_;
};

}  // namespace Corvel::Brivo::Testing
