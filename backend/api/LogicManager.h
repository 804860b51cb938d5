#pragma once
// LogicManager: the client's copy of the player's active logic nodes, one per tree, with their
// variables and timers.
//
// Attached (Attach: the loaded logic table and the communicator), it asks for "logic.get" and
// fills Nodes from the first "ok" reply, merges later replies into the nodes it holds (new ones
// added, missing ones removed), counts every running node timer down once a second, and asks
// again when a timer runs out, when the server reports a node left ("logic.exitNode") and when a
// variable increment was answered ("logic.incVar"). LogicUpdated follows each fill or merge,
// ExitNode each exit push.
//
// Asking: an unforced request within UpdateMinTimeout of the last counted one is held back (a
// reply clears that time). A request of any kind comes at least MIN_REQUEST_SPACING after the
// last one sent: one that comes sooner is sent when the spacing has passed, so a server that keeps
// answering with a timer already at 0 cannot drive a tight request loop.
//
// Threads: main thread only (the communicator raises its events there). The seconds timer and a
// delayed request are posted to the given dispatcher and timed on its clock (or `clock`, also the
// reference clock of the hold-back); a tick or request already posted does nothing after Dispose.

#include "backend/record/BrivoObject.h"
#include "backend/api/LogicNode.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/Dispatcher.h"
#include "platform/runtime/Event.h"

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <vector>
#include <string>

namespace Corvel::Brivo {

class BrivoCommunicator;

class LogicManager : public std::enable_shared_from_this<LogicManager> {
public:
    static constexpr std::chrono::seconds UpdateMinTimeout{30};
    static constexpr std::chrono::milliseconds SECONDS_TIMER_PERIOD_MS{1000};
    static constexpr std::chrono::milliseconds MIN_REQUEST_SPACING{1000};
    static constexpr const char* LOGIC_GET = "logic.get";
    static constexpr const char* LOGIC_EXIT_NODE = "logic.exitNode";
    static constexpr const char* LOGIC_INC_VAR = "logic.incVar";

    using NodeMap = std::map<std::int32_t, std::shared_ptr<LogicNode>>;
    using LogicUpdatedHandler = Event<const NodeMap& /*nodes*/>;
    using ExitNodeHandler = Event<const std::shared_ptr<LogicNode>& /*node*/, const BrivoListPtr& /*results*/>;

    // `clock` null: the dispatcher's clock.
    static std::shared_ptr<LogicManager> Create(Dispatcher& mainThread, std::shared_ptr<Clock> clock = nullptr);
    ~LogicManager();
    LogicManager(const LogicManager&) = delete;
    LogicManager& operator=(const LogicManager&) = delete;

    LogicUpdatedHandler LogicUpdated;
    ExitNodeHandler ExitNode;

    const NodeMap& Nodes() const { return Nodes_; }
    std::shared_ptr<LogicNode> GetNodeById(std::int32_t id) const;
    // The node that holds a tag of its tree, after the last fill or merge; none without one.
    std::shared_ptr<LogicNode> GetTaggedNode(const std::string& tag) const;

    // Sets the table and the communicator, subscribes to its messages and its PreDestroy, and
    // asks for the nodes at once (forced: the hold-back counts from creation, which is usually
    // less than 30 s ago).
    void Attach(std::shared_ptr<const LogicNode::LogicTable> logic_table,
                const std::shared_ptr<BrivoCommunicator>& communicator);
    bool Attached() const { return _brivoCommunicator != nullptr; }

    void RequestLogicGet(bool force);
    void OnBrivoMessageReceived(const std::string& message_type, const std::string& error_code,
                                const BrivoObjectPtr& data, int request_id);
    void OnBrivoCommunicatorPreDestroy();
    // Stops the timer, leaves the communicator, forgets the table, clears Nodes and the tags.
    // Subscribers of the manager's own events stay. Harmless when repeated.
    void Dispose();

    bool SecondsTimerRunning() const { return timerGeneration_ != 0; }

    struct Private {};
    LogicManager(Private, Dispatcher& mainThread, std::shared_ptr<Clock> clock);

private:
    void OnLogicGet(const std::string& error_code, const BrivoObjectPtr& response_data);
    void OnLogicExitNode(const BrivoObjectPtr& data);
    void AddTaggedNode(const std::shared_ptr<LogicNode>& node);
    void StartSecondsTimer();
    void StopSecondsTimer();
    void OnSecondsTimerTick();
    void ScheduleTick(std::uint64_t generation, std::chrono::milliseconds delay);
    void SendLogicGet();
    std::chrono::milliseconds RefTime() const;

    Dispatcher* mainThread_;
    const std::shared_ptr<Clock> clock_;
    const Clock::TimePoint _refTimeStart;

    NodeMap Nodes_;
    std::unique_ptr<std::map<std::string, std::shared_ptr<LogicNode>>> _taggedNodes;
    std::shared_ptr<const LogicNode::LogicTable> _logicTable;
    std::shared_ptr<BrivoCommunicator> _brivoCommunicator;
    std::chrono::milliseconds _updateRequestedTime{0};
    BrivoObjectPtr _logicGetRequestParameters;

    // The running timer's number (0: stopped); a posted tick of an older number does nothing.
    std::uint64_t timerGeneration_ = 0;
    std::uint64_t timerStarts_ = 0;
    // When the last "logic.get" went out, and whether a request waits for the spacing.
    std::optional<std::chrono::milliseconds> lastSent_;
    std::uint64_t delayedRequest_ = 0;
    std::uint64_t delayedRequests_ = 0;
};

}  // namespace Corvel::Brivo
