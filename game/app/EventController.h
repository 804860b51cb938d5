#pragma once
// EventController: the game's process-wide event bus. Parts of the game that hold no reference to
// each other raise and hear EventMessage values carrying zero to five typed arguments; all
// listeners of one message share one parameter signature. The bus keeps the arguments of each
// message's last raise, so that a late listener can ask to hear them at once.
//
//   EventController::AddListener(EventMessage::OnCurrencyCountChanged,
//                                EventListener<int>::Bind<&CurrencyUi::OnCount>(*this), false);
//   EventController::Invoke(EventMessage::OnCurrencyCountChanged, 120);
//   EventController::RemoveListener(EventMessage::OnCurrencyCountChanged,
//                                   EventListener<int>::Bind<&CurrencyUi::OnCount>(*this));
//
// Contract:
// - A listener is a method (or a named callable) of an engine object; two listeners are the same
//   when they have the same object and the same method. The bus holds the object weakly: a
//   listener whose object was destroyed without removing itself is dropped and never called.
// - Invoke delivers, in subscription order, the chain it found at its start: listeners added or
//   removed meanwhile take effect from the next raise; a listener may raise other messages.
// - Failures are written to the error log. A raise with zero to two arguments catches every
//   failure (a wrong signature or a listener's own) and ends that delivery; with three to five it
//   catches only wrong argument types, and a listener's own failure ends the delivery and reaches
//   the raiser.
// - A replay (instantNotify) whose stored arguments do not fit the listener throws
//   EventCastError to the caller of AddListener; the listener stays subscribed.
// - Main thread only; no locks.

#include "game/app/EventMessage.h"
#include "platform/engine/Ref.h"
#include "platform/runtime/Event.h"

#include <any>
#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

// Arguments that do not convert to a listener's parameter types.
class EventCastError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

namespace EventBusDetail {

std::string DemangledName(const std::type_info& type);
// "Name (Type)" of a component, "Name (GameObject)" of an object, "null" once destroyed.
std::string ObjectText(const Corvel::RefTarget* object);
std::string MethodNameFromPretty(std::string_view pretty);

template <class T>
std::string TypeName() {
    if constexpr (std::is_same_v<T, int>) return "int";
    else if constexpr (std::is_same_v<T, bool>) return "bool";
    else if constexpr (std::is_same_v<T, float>) return "float";
    else if constexpr (std::is_same_v<T, double>) return "double";
    else if constexpr (std::is_same_v<T, long>) return "long";
    else if constexpr (std::is_same_v<T, long long>) return "long long";
    else if constexpr (std::is_same_v<T, std::string>) return "string";
    else return DemangledName(typeid(T));
}

template <auto Method>
constexpr std::string_view PrettyOf() {
    return __PRETTY_FUNCTION__;
}

// Strings raised as literals travel as std::string.
template <class A>
using Arg = std::conditional_t<std::is_same_v<std::decay_t<A>, const char*> || std::is_same_v<std::decay_t<A>, char*>,
                               std::string, std::decay_t<A>>;

}  // namespace EventBusDetail

// The type-erased form of a listener, as the bus keeps it.
class EventCallback {
public:
    const Corvel::RefTarget* Owner() const { return owner_; }
    const std::string& MethodName() const { return methodName_; }
    bool IsAlive() const { return !life_.expired(); }
    std::weak_ptr<const void> Target() const { return life_; }
    const std::vector<std::type_index>& Parameters() const { return params_; }
    // "void OnCount(int)".
    std::string Signature() const;
    bool SameAs(const EventCallback& other) const {
        return owner_ == other.owner_ && tag_ == other.tag_ && (tag_ || methodName_ == other.methodName_);
    }

protected:
    EventCallback() = default;
    const Corvel::RefTarget* owner_ = nullptr;
    const void* tag_ = nullptr;  // the method's identity; null for named callables
    std::string methodName_;
    std::weak_ptr<const void> life_;
    std::vector<std::type_index> params_;
    std::vector<std::string> paramNames_;
    std::shared_ptr<const void> fn_;  // std::function<void(Args...)>

    friend class EventController;
};

template <class... Args>
class EventListener : public EventCallback {
    static_assert(sizeof...(Args) <= 5, "a message carries at most five arguments");
    static_assert((std::is_same_v<Args, std::decay_t<Args>> && ...), "listener parameters are plain value types");

public:
    using Fn = std::function<void(Args...)>;

    // A method of an engine object (a component or a game object).
    template <auto Method, class T>
    static EventListener Bind(T& object) {
        static_assert(std::is_base_of_v<Corvel::RefTarget, T>, "listeners belong to engine objects");
        T* self = &object;
        EventListener l(object, Corvel::MethodId<Method>(),
                        EventBusDetail::MethodNameFromPretty(EventBusDetail::PrettyOf<Method>()),
                        [self](Args... args) { (self->*Method)(args...); });
        return l;
    }
    // A callable held by an engine object, identified by the object and `name`.
    static EventListener Make(const Corvel::RefTarget& owner, std::string name, Fn fn) {
        return EventListener(owner, nullptr, std::move(name), std::move(fn));
    }

private:
    EventListener(const Corvel::RefTarget& owner, const void* tag, std::string name, Fn fn) {
        owner_ = &owner;
        tag_ = tag;
        methodName_ = std::move(name);
        life_ = owner.LifeToken();
        params_ = {std::type_index(typeid(Args))...};
        paramNames_ = {EventBusDetail::TypeName<Args>()...};
        fn_ = std::make_shared<const Fn>(std::move(fn));
    }
};

class EventController {
public:
    struct WeakDelegate {
        std::weak_ptr<const void> Target;
        ::EventMessage EventMessage{};
        std::string ObjectName;
    };
    // The arguments of a message's last raise; positions beyond its arity stay empty.
    struct State {
        std::any Arg1, Arg2, Arg3, Arg4, Arg5;
    };

    // ---- subscription
    template <class... Args>
    static void AddListener(EventMessage eventMessage, const EventListener<Args...>& method, bool instantNotify) {
        if (!Add(eventMessage, method) || !instantNotify) return;
        auto state = StateOf(eventMessage);
        if (!state) return;
        Replay<Args...>(method, *state, std::index_sequence_for<Args...>{});
    }
    template <class... Args>
    static void RemoveListener(EventMessage eventMessage, const EventListener<Args...>& method) {
        Remove(eventMessage, method);
    }
    // The untyped cores every AddListener and RemoveListener forwards to.
    static bool Add(EventMessage eventMessage, const EventCallback& method);
    static void Remove(EventMessage eventMessage, const EventCallback& method);

    // ---- raising
    template <class... Args>
    static void Invoke(EventMessage eventMessage, Args... args) {
        Raise<EventBusDetail::Arg<Args>...>(eventMessage, EventBusDetail::Arg<Args>(std::move(args))...);
    }

    // ---- maintenance (the game does not call these)
    static void CheckMonoSubscribers();
    static void CheckSubscriber(const Corvel::RefTarget* impl);
    static void RemoveAll();

    // ---- inspection
    static std::optional<State> StateOf(EventMessage eventMessage);
    // Live listeners of a message (0 when it has no chain).
    static std::size_t ListenerCount(EventMessage eventMessage);
    static bool HasListeners(EventMessage eventMessage) { return ListenerCount(eventMessage) > 0; }
    // Forgets every listener, record and stored state (for tests).
    static void ResetForTesting();

private:
    using Chain = std::vector<EventCallback>;

    // Stores the raise's state and returns the chain to deliver; nothing when there is no chain.
    static std::optional<Chain> BeginRaise(EventMessage eventMessage, State state);
    // Logs a raise whose types do not fit the chain.
    static void ReportMismatch(const Chain& chain, const std::vector<std::type_index>& incoming,
                               const std::vector<std::string>& incomingNames);
    static void DropDead(EventMessage eventMessage);
    static void LogError(const std::string& text);

    template <std::size_t I, class... A>
    static std::any AnyAt(const A&... args) {
        if constexpr (I < sizeof...(A)) return std::any(std::get<I>(std::tie(args...)));
        else return std::any();
    }

    template <class... A>
    static void Raise(EventMessage eventMessage, A... args) {
        static_assert(sizeof...(A) <= 5, "a message carries at most five arguments");
        State state{AnyAt<0>(args...), AnyAt<1>(args...), AnyAt<2>(args...), AnyAt<3>(args...), AnyAt<4>(args...)};
        auto chain = BeginRaise(eventMessage, std::move(state));
        if (!chain) return;
        const std::vector<std::type_index> incoming{std::type_index(typeid(A))...};
        if (chain->back().params_ != incoming) {
            ReportMismatch(*chain, incoming, {EventBusDetail::TypeName<A>()...});
            return;
        }
        for (auto& listener : *chain) {
            // An earlier listener may have destroyed this one's object.
            if (!listener.IsAlive()) {
                DropDead(eventMessage);
                continue;
            }
            const auto& fn = *static_cast<const std::function<void(A...)>*>(listener.fn_.get());
            if constexpr (sizeof...(A) <= 2) {
                try {
                    fn(args...);
                } catch (const std::exception& e) {
                    LogError(e.what());
                    return;
                } catch (...) {
                    LogError("Unknown failure in the listener " + listener.Signature());
                    return;
                }
            } else {
                try {
                    fn(args...);
                } catch (const EventCastError& e) {
                    LogError(e.what());
                    return;
                }
            }
        }
    }

    template <class T>
    static T Unbox(const std::any& value, const EventCallback& method) {
        if (const T* v = std::any_cast<T>(&value)) return *v;
        throw EventCastError("Specified cast is not valid: the stored arguments do not fit " + method.Signature());
    }

    template <class... Args, std::size_t... I>
    static void Replay(const EventListener<Args...>& method, const State& state, std::index_sequence<I...>) {
        const std::any* slots[] = {&state.Arg1, &state.Arg2, &state.Arg3, &state.Arg4, &state.Arg5};
        (void)slots;
        const auto& fn = *static_cast<const std::function<void(Args...)>*>(method.fn_.get());
        // Converted one by one first, so that a misfit throws before the listener runs.
        std::tuple<Args...> values{Unbox<Args>(*slots[I], method)...};
        std::apply(fn, values);
    }
};
