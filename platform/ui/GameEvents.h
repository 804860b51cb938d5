#pragma once
// GameEvents: the named game events the scenes send ("OnLevelLoaded", "OnFindClick", ...) and the
// handlers bound to them. A handler is bound to one name, or to every name (it then receives the
// name, as a scene's OnGameEvent(eventName) does), and belongs to an engine object: once that
// object is destroyed its handlers are dropped and never called.
//
// Send delivers to a snapshot of the handlers, in the order they were bound, before it returns; a
// handler that throws is logged at Exception level and the next one still runs. Handlers bound
// during a delivery hear the next Send. Main thread only; one set per engine (Of / Current).

#include "platform/engine/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel {

class Engine;

class GameEvents {
public:
    using Id = std::uint64_t;

    static GameEvents& Of(Engine& engine);
    static GameEvents& Current();
    // Shorthand: Current().Send(name).
    static void SendEvent(std::string_view name) { Current().Send(name); }

    Id Bind(std::string name, const RefTarget& owner, std::function<void()> handler);
    Id BindAll(const RefTarget& owner, std::function<void(const std::string& name)> handler);
    void Unbind(Id id);
    void UnbindOwner(const RefTarget& owner);

    void Send(std::string_view name);
    // Names sent so far, in order (for tests and the front end's event log).
    const std::vector<std::string>& Sent() const { return sent_; }
    std::size_t HandlerCount() const;

private:
    struct Entry {
        Id id;
        bool all;
        std::string name;
        const RefTarget* owner;
        std::weak_ptr<const void> life;
        std::function<void(const std::string&)> fn;
    };
    void DropDead();
    std::vector<Entry> entries_;
    std::vector<std::string> sent_;
    Id nextId_ = 1;
};

}  // namespace Corvel
