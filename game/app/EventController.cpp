/*
 * Keeps a process-wide table from each message to its chain of callbacks, with a side list of
 * records that remembers what each callback's object was called. Add and Remove edit both, and a
 * raise takes a copy of the chain from BeginRaise, with ReportMismatch to word the log line when
 * the arguments do not suit. Callbacks whose object has died are pruned when their message is next
 * used, or found by CheckMonoSubscribers through the records.
 */
#include "game/app/EventController.h"

#include "platform/engine/Component.h"
#include "platform/runtime/EngineLog.h"
#include "platform/engine/GameObject.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <map>

namespace EventBusDetail {

std::string DemangledName(const std::type_info& type) {
    int status = 0;
    // The returned buffer is allocated with malloc and belongs to the caller, hence the free
    // below, which accepts null. A name that cannot be demangled is used as it is.
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && raw ? raw : type.name();
    std::free(raw);
    // Namespaces add nothing to a log line: "Corvel::Brivo::BrivoObject" reads "BrivoObject".
    std::string out;
    // Where the current identifier begins in out. At "::" the output is cut back to it, which
    // drops the qualifier just copied: "std::vector<Corvel::Text>" becomes "vector<Text>".
    std::size_t word = 0;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name.compare(i, 2, "::") == 0) {
            out.resize(word);
            ++i;
            continue;
        }
        const char c = name[i];
        out += c;
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) word = out.size();
    }
    return out;
}

std::string ObjectText(const Corvel::RefTarget* object) {
    // Tested before anything else is read from the object. A dead object has no name to give any
    // more, which is why StoreRecord saves the text at subscription.
    if (!object || !object->IsAlive()) return "null";
    if (auto* c = dynamic_cast<const Corvel::Component*>(object)) return c->gameObject().Name() + " (" + c->TypeName() + ")";
    if (auto* o = dynamic_cast<const Corvel::GameObject*>(object)) return o->Name() + " (GameObject)";
    return DemangledName(typeid(*object));
}

std::string MethodNameFromPretty(std::string_view pretty) {
    // "... [with auto Method = &CurrencyUi::OnCount; ...]" -> "OnCount"
    auto at = pretty.find("Method = ");
    if (at == std::string_view::npos) return std::string(pretty);
    // Skips the nine characters of "Method = ", and the next line cuts at the first ';' or ']'.
    // The part after the last "::" is kept; a name without "::" loses its '&' in the loop below.
    auto rest = pretty.substr(at + 9);
    rest = rest.substr(0, rest.find_first_of(";]"));
    if (auto colon = rest.rfind("::"); colon != std::string_view::npos) rest = rest.substr(colon + 2);
    while (!rest.empty() && (rest.front() == '&' || rest.front() == ' ')) rest.remove_prefix(1);
    return std::string(rest);
}

}  // namespace EventBusDetail

std::string EventCallback::Signature() const {
    std::string s = "void " + methodName_ + "(";
    for (std::size_t i = 0; i < paramNames_.size(); ++i) s += (i ? ", " : "") + paramNames_[i];
    return s + ")";
}

namespace {

// No chain in events is left empty: Add creates one with its first callback, and DropDead and
// Remove erase one that runs out. The calls to chain.back() rely on this.
struct Bus {
    std::map<EventMessage, std::vector<EventCallback>> events;
    // In subscription order, keyed by the callback alone.
    std::vector<std::pair<EventCallback, EventController::WeakDelegate>> weakRefCache;
    // The state of the last raise that found a listener. It stays when the listeners leave, and
    // RemoveAll does not touch it.
    std::map<EventMessage, EventController::State> states;
};

Bus& TheBus() {
    static Bus bus;
    return bus;
}

// One record per callback, not per message: subscribing the same callback to a second message
// makes its record point to that one.
void StoreRecord(const EventCallback& c, EventMessage m) {
    auto& cache = TheBus().weakRefCache;
    // The name is taken now, while the object is alive, for the log line written after its death.
    EventController::WeakDelegate record{c.Target(), m, EventBusDetail::ObjectText(c.Owner())};
    for (auto& [key, value] : cache) {
        if (key.SameAs(c)) {
            key = c;
            value = std::move(record);
            return;
        }
    }
    cache.emplace_back(c, std::move(record));
}

void EraseRecord(const EventCallback& c) {
    auto& cache = TheBus().weakRefCache;
    std::erase_if(cache, [&c](const auto& entry) { return entry.first.SameAs(c); });
}

}  // namespace

void EventController::LogError(const std::string& text) { Corvel::EngineLog::Error(text); }

// May erase the whole entry, so look the chain up after this call; an iterator from before it may
// be invalid.
void EventController::DropDead(EventMessage eventMessage) {
    auto& events = TheBus().events;
    auto it = events.find(eventMessage);
    if (it == events.end()) return;
    std::erase_if(it->second, [](const EventCallback& c) { return !c.IsAlive(); });
    if (it->second.empty()) events.erase(it);
}

// True means the callback is in the chain on return, also when it was there before; false means it
// was not added, because its object is dead or its parameters differ.
bool EventController::Add(EventMessage eventMessage, const EventCallback& method) {
    if (!method.IsAlive()) {
        // Its object is gone: it could never be called.
        LogError("Subscribe! The listener's object is destroyed: " + method.Signature());
        return false;
    }
    DropDead(eventMessage);
    auto& events = TheBus().events;
    auto it = events.find(eventMessage);
    if (it == events.end()) {
        // The first callback sets the parameter list that later ones must match.
        events[eventMessage] = {method};
        StoreRecord(method, eventMessage);
        return true;
    }
    auto& chain = it->second;
    // A second subscription is logged and ignored, so a callback runs once per raise.
    if (std::any_of(chain.begin(), chain.end(), [&](const EventCallback& c) { return c.SameAs(method); })) {
        LogError(EventBusDetail::ObjectText(method.Owner()) + " - " + method.MethodName() + " Already exist");
        return true;
    }
    StoreRecord(method, eventMessage);
    // Comparing with the last callback is enough, since each one in the chain passed this same
    // test: after an int listener, one that takes a string is refused.
    if (method.params_ != chain.back().params_) {
        LogError("Subscribe! Signatures do not match: new - " + method.Signature() + " <> old - " +
                 chain.back().Signature());
        return false;
    }
    chain.push_back(method);
    return true;
}

void EventController::Remove(EventMessage eventMessage, const EventCallback& method) {
    DropDead(eventMessage);
    auto& events = TheBus().events;
    auto it = events.find(eventMessage);
    if (it == events.end()) return;
    auto& chain = it->second;
    // With other parameters the callback cannot be in this chain, so the chain and the record are
    // left alone.
    if (method.params_ != chain.back().params_) {
        LogError("Remove! Signatures do not match: new - " + method.Signature() + " <> old - " +
                 chain.back().Signature());
        return;
    }
    EraseRecord(method);
    // Testing i before the decrement lets the unsigned index stop cleanly after 0. One erase is
    // enough, as Add keeps duplicates out.
    for (auto i = chain.size(); i-- > 0;) {
        if (chain[i].SameAs(method)) {
            chain.erase(chain.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    if (chain.empty()) events.erase(it);
}

// Empty when no live listener is left, and then the state is not recorded either. Otherwise the
// chain is returned as a copy, so a listener that subscribes or unsubscribes during the raise does
// not disturb the loop over it.
std::optional<EventController::Chain> EventController::BeginRaise(EventMessage eventMessage, State state) {
    DropDead(eventMessage);
    auto& bus = TheBus();
    auto it = bus.events.find(eventMessage);
    if (it == bus.events.end()) return std::nullopt;
    bus.states[eventMessage] = std::move(state);
    return it->second;
}

// Needs a chain with at least one callback, and one name for each incoming type.
void EventController::ReportMismatch(const Chain& chain, const std::vector<std::type_index>& incoming,
                                     const std::vector<std::string>& incomingNames) {
    const auto& params = chain.back().params_;
    const std::string source = chain.back().Signature();
    const std::size_t arity = incoming.size();
    bool differs = false;
    if (arity == 0) {
        differs = !params.empty();
    } else if (arity == 1) {
        // With one argument only the first parameter is compared: an int raised to a listener of
        // (int, string) counts as no difference here and gets the cast message below.
        differs = params.empty() || params[0] != incoming[0];
    } else {
        differs = params.size() != arity;
        // Runs only when the sizes agree, so params[i] stays in range.
        for (std::size_t i = 0; !differs && i < arity; ++i) differs = params[i] != incoming[i];
    }
    if (!differs) {
        // The raise's own rule sees no difference; the failed conversion speaks for itself.
        LogError("Specified cast is not valid: " + source + " cannot take these arguments");
        return;
    }
    std::string incomingText;
    for (std::size_t i = 0; i < incomingNames.size(); ++i) incomingText += (i ? " " : "") + incomingNames[i];
    if (arity == 0) LogError("Invoke! Signatures do not match: " + source);
    else if (arity == 5) LogError("Invoke! Signatures do not match: incoming - " + incomingText + " <> old - " + source);
    else LogError("Invoke! Signatures do not match: incoming - " + incomingText + " <> source - " + source);
}

void EventController::CheckMonoSubscribers() {
    // A copy, because Remove and EraseRecord change the live list during the loop.
    const auto cache = TheBus().weakRefCache;
    for (const auto& [callback, record] : cache) {
        if (callback.IsAlive()) continue;
        LogError("Unsubscribed Method - " + callback.MethodName() + ", Object - " + record.ObjectName);
        Remove(record.EventMessage, callback);
        // Remove can return before it erases the record, for instance when the dead callback was
        // the last in its chain and the chain is already gone. Without this line the same callback
        // would be reported at the next check.
        EraseRecord(callback);
    }
}

// Unsubscribes at most one live callback of the object per call, the first found in subscription
// order.
void EventController::CheckSubscriber(const Corvel::RefTarget* impl) {
    const auto cache = TheBus().weakRefCache;
    for (const auto& [callback, record] : cache) {
        if (callback.Owner() != impl || !callback.IsAlive()) continue;
        LogError("Unsubscribed method " + callback.MethodName() + " - " + EventBusDetail::ObjectText(impl));
        Remove(record.EventMessage, callback);
        return;
    }
}

void EventController::RemoveAll() {
    TheBus().events.clear();
    TheBus().weakRefCache.clear();
}

// Returns a copy, or nothing if no raise of this message has found a listener yet.
std::optional<EventController::State> EventController::StateOf(EventMessage eventMessage) {
    auto& states = TheBus().states;
    auto it = states.find(eventMessage);
    if (it == states.end()) return std::nullopt;
    return it->second;
}

std::size_t EventController::ListenerCount(EventMessage eventMessage) {
    auto& events = TheBus().events;
    auto it = events.find(eventMessage);
    if (it == events.end()) return 0;
    // Counts without pruning, so dead callbacks may still be in the chain and are passed over
    // here.
    return static_cast<std::size_t>(
        std::count_if(it->second.begin(), it->second.end(), [](const EventCallback& c) { return c.IsAlive(); }));
}

void EventController::ResetForTesting() {
    RemoveAll();
    // RemoveAll keeps the states, so they are cleared apart, or one test's last raise would show
    // in the next.
    TheBus().states.clear();
}
