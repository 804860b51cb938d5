/*
 * Keeps a list of handlers and delivers named events to them synchronously, in binding order. Both
 * kinds of binding are stored in one entry form, tied to the owner by its address and by a weak
 * life token. The token decides whether a handler may still run, and dead entries are swept out on
 * Send and UnbindOwner.
 */
#include "platform/ui/GameEvents.h"

#include "platform/engine/Engine.h"
#include "platform/runtime/EngineLog.h"

#include <exception>

namespace Corvel {

GameEvents& GameEvents::Of(Engine& engine) { return engine.Extension<GameEvents>(); }

GameEvents& GameEvents::Current() { return Of(Engine::Current()); }

GameEvents::Id GameEvents::Bind(std::string name, const RefTarget& owner, std::function<void()> handler) {
    const Id id = nextId_++;
    entries_.push_back({id, false, std::move(name), &owner, owner.LifeToken(),
                        [h = std::move(handler)](const std::string&) {
                            if (h) h();
                        }});
    return id;
}

GameEvents::Id GameEvents::BindAll(const RefTarget& owner, std::function<void(const std::string&)> handler) {
    const Id id = nextId_++;
    entries_.push_back({id, true, {}, &owner, owner.LifeToken(), [h = std::move(handler)](const std::string& n) {
                            if (h) h(n);
                        }});
    return id;
}

void GameEvents::Unbind(Id id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void GameEvents::UnbindOwner(const RefTarget& owner) {
    DropDead();  // a dead owner's address may have been reused by `owner`
    std::erase_if(entries_, [&owner](const Entry& e) { return e.owner == &owner; });
}

void GameEvents::DropDead() {
    std::erase_if(entries_, [](const Entry& e) { return e.life.expired(); });
}

// Expired entries may linger until the next sweep, so they are skipped here instead of counted.
std::size_t GameEvents::HandlerCount() const {
    std::size_t n = 0;
    for (auto& e : entries_)
        if (!e.life.expired()) ++n;
    return n;
}

void GameEvents::Send(std::string_view name) {
    const std::string text(name);
    // Recorded before delivery, so an event nobody hears is still listed and events sent from
    // inside a handler come after it.
    sent_.push_back(text);
    DropDead();
    // Handlers may bind, unbind or send, which changes entries_ and would invalidate a loop over
    // it. The copy also means that a handler unbound during the delivery still gets this event if
    // its owner lives.
    const auto snapshot = entries_;
    for (auto& e : snapshot) {
        if (!e.all && e.name != text) continue;
        // An earlier handler may have destroyed this one's object.
        if (e.life.expired()) continue;
        try {
            e.fn(text);
        } catch (const std::exception& ex) {
            EngineLog::Exception(ex.what());
        } catch (...) {
            EngineLog::Exception("Unknown exception in the handler of game event " + text);
        }
    }
}

}  // namespace Corvel
