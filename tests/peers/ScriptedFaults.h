#pragma once
// Scripted misbehaviour of a game server core for tests, through the core's request hook: the
// next requests of a type (optionally of one "actionID") are answered with an error code, have
// their replies held back until released, lost, sent with the wrong type or id 0, or end the
// connection instead of being answered. The shipped server has none of this.
//
// Threads: every member is safe from any thread; the hook runs on the transport's thread.

#include "server/GameServerCore.h"

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace Corvel::Peers {
using namespace Corvel::Server;

enum class FaultKind {
    ErrorCode,  // answer `errorCode` with an empty data record; the request has no effect
    Hold,       // handle the request, keep the reply until ReleaseHeld
    NoReply,    // handle the request, answer nothing
    WrongType,  // handle the request, answer with "t" = `wrongType`
    ZeroId,     // handle the request, answer with "id" 0
    Close,      // close the connection (close frame `closeCode`) instead of answering
    Drop,       // drop the connection without a close frame instead of answering
};

// A scripted misbehaviour for the next `times` requests of one type.
struct Fault {
    FaultKind kind = FaultKind::ErrorCode;
    std::string errorCode;
    std::string wrongType;
    std::uint16_t closeCode = 1000;
    std::string closeReason;
    int times = 1;
    // "action.run" only: the fault applies to requests with this "actionID" (empty: any).
    std::string actionId;

    static Fault Of(FaultKind kind, int times = 1) {
        Fault f;
        f.kind = kind;
        f.times = times;
        return f;
    }
    static Fault Code(std::string errorCode, int times = 1) {
        Fault f = Of(FaultKind::ErrorCode, times);
        f.errorCode = std::move(errorCode);
        return f;
    }
    static Fault WrongTypeOf(std::string wrongType, int times = 1) {
        Fault f = Of(FaultKind::WrongType, times);
        f.wrongType = std::move(wrongType);
        return f;
    }
    static Fault CloseWith(std::uint16_t code, std::string reason = {}) {
        Fault f = Of(FaultKind::Close);
        f.closeCode = code;
        f.closeReason = std::move(reason);
        return f;
    }
    Fault& ForAction(std::string id) {
        actionId = std::move(id);
        return *this;
    }
};

class ScriptedFaults {
public:
    // Sets itself as the core's request hook until destroyed; the core must outlive it.
    explicit ScriptedFaults(GameServerCore& core);
    ~ScriptedFaults();
    ScriptedFaults(const ScriptedFaults&) = delete;
    ScriptedFaults& operator=(const ScriptedFaults&) = delete;

    // Consumed in the order added.
    void AddFault(const std::string& type, Fault fault);
    void AnswerWithCode(const std::string& type, const std::string& errorCode, int times = 1);
    void HoldReplies(const std::string& type, int times = 1);
    void ClearFaults();
    std::size_t HeldCount() const;
    // Sends the held replies of `type` (all types when empty) in arrival order; returns how many.
    std::size_t ReleaseHeld(const std::string& type = {});

private:
    struct Held {
        std::string type;
        CoreOutput output;
    };
    HandledRequest Apply(const RequestView& request, const GameServerCore::Handling& handle);
    std::optional<Fault> Take(const std::string& type, const GameValue& data);

    GameServerCore& core_;
    mutable std::mutex mutex_;
    std::map<std::string, std::deque<Fault>> faults_;
    std::deque<Held> held_;
};

}  // namespace Corvel::Peers
