#pragma once
// UiEvent<Args...>: the action list of a control (a button's click, a toggle's change, ...).
// Listeners are plain callables identified by the id AddListener returns. Invoke calls a snapshot
// of the list in the order the listeners were added, so a listener may add or remove listeners
// (they take effect from the next Invoke). A listener that throws is logged at Exception level and
// the next listener still runs. Main thread only.

#include "platform/runtime/EngineLog.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Corvel {

template <class... Args>
class UiEvent {
public:
    using Fn = std::function<void(Args...)>;
    using Id = std::uint64_t;

    Id AddListener(Fn fn) {
        const Id id = nextId_++;
        listeners_.push_back({id, std::move(fn)});
        return id;
    }
    void RemoveListener(Id id) {
        std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; });
    }
    void RemoveAllListeners() { listeners_.clear(); }
    std::size_t ListenerCount() const { return listeners_.size(); }

    void Invoke(Args... args) const {
        const auto snapshot = listeners_;
        for (auto& e : snapshot) {
            try {
                e.fn(args...);
            } catch (const std::exception& ex) {
                EngineLog::Exception(ex.what());
            } catch (...) {
                EngineLog::Exception("Unknown exception in a UI action");
            }
        }
    }

private:
    struct Entry {
        Id id;
        Fn fn;
    };
    std::vector<Entry> listeners_;
    Id nextId_ = 1;
};

}  // namespace Corvel
