/*
 * Keeps a local set of logic nodes in step with the server by asking, merging the reply and
 * counting timers down between replies. Requests pass through RequestLogicGet, which holds them
 * back or delays them, and their replies return through the communicator's message event to
 * OnLogicGet. Posted work holds only a weak reference and a number, so it lapses once the manager
 * is gone or the number has changed. Dispose undoes Attach, and the manager can be attached again
 * afterwards.
 */
#include "backend/api/LogicManager.h"

#include "backend/record/DebugLogger.h"
#include "backend/session/BrivoApiBase.h"
#include "backend/session/BrivoCommunicator.h"

#include <stdexcept>

namespace Corvel::Brivo {

std::shared_ptr<LogicManager> LogicManager::Create(Dispatcher& mainThread, std::shared_ptr<Clock> clock) {
    return std::make_shared<LogicManager>(Private{}, mainThread, std::move(clock));
}

// The clock member is declared before the reference time, so it is already set when the reference
// time is read from it.
LogicManager::LogicManager(Private, Dispatcher& mainThread, std::shared_ptr<Clock> clock)
    : mainThread_(&mainThread),
      clock_(clock ? std::move(clock) : mainThread.GetClock()),
      _refTimeStart(clock_->Now()) {}

LogicManager::~LogicManager() { Dispose(); }

std::chrono::milliseconds LogicManager::RefTime() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock_->Now() - _refTimeStart);
}

std::shared_ptr<LogicNode> LogicManager::GetNodeById(std::int32_t id) const {
    auto it = Nodes_.find(id);
    return it == Nodes_.end() ? nullptr : it->second;
}

std::shared_ptr<LogicNode> LogicManager::GetTaggedNode(const std::string& tag) const {
    if (!_taggedNodes) return nullptr;
    auto it = _taggedNodes->find(tag);
    return it == _taggedNodes->end() ? nullptr : it->second;
}

void LogicManager::Attach(std::shared_ptr<const LogicNode::LogicTable> logic_table,
                          const std::shared_ptr<BrivoCommunicator>& communicator) {
    if (!communicator) return;
    // Changing the communicator drops the old nodes too, so the first good reply of the new one
    // fills an empty map instead of merging.
    if (_brivoCommunicator && _brivoCommunicator != communicator) Dispose();
    _logicTable = std::move(logic_table);
    _brivoCommunicator = communicator;
    std::weak_ptr<LogicManager> weak = weak_from_this();
    auto onMessage = BrivoCommunicator::MessageReceivedEvent::Bind<&LogicManager::OnBrivoMessageReceived>(weak);
    auto onPreDestroy = Event<>::Bind<&LogicManager::OnBrivoCommunicatorPreDestroy>(weak);
    // Removing first keeps a repeated Attach to the same communicator from subscribing twice,
    // which would handle each message twice.
    communicator->MessageReceived.Remove(onMessage);
    communicator->MessageReceived.Add(std::move(onMessage));
    communicator->PreDestroy.Remove(onPreDestroy);
    communicator->PreDestroy.Add(std::move(onPreDestroy));
    RequestLogicGet(true);
}

void LogicManager::RequestLogicGet(bool force) {
    const std::chrono::milliseconds now = RefTime();
    // The hold-back applies only with a table. The time is counted here, before the spacing check,
    // so a request that is merely delayed counts as well.
    if (_logicTable) {
        if (!force && now - _updateRequestedTime < UpdateMinTimeout) return;
        _updateRequestedTime = now;
    }
    if (lastSent_ && now - *lastSent_ < MIN_REQUEST_SPACING) {
        // Sent once the spacing has passed; several requests in the meantime make one.
        if (delayedRequest_ != 0) return;
        // Numbers are not reused: if Dispose clears request 1 and a later one becomes 2, the post
        // for 1 finds a different number and sends nothing.
        const std::uint64_t number = ++delayedRequests_;
        delayedRequest_ = number;
        std::weak_ptr<LogicManager> weak = weak_from_this();
        // With the last request sent at 5000 ms and this one made at 5300 ms, the delay is 5000 +
        // 1000 - 5300 = 700 ms.
        mainThread_->PostAfter(*lastSent_ + MIN_REQUEST_SPACING - now, [weak, number] {
            auto self = weak.lock();
            if (!self || self->delayedRequest_ != number) return;
            self->delayedRequest_ = 0;
            self->SendLogicGet();
        });
        return;
    }
    SendLogicGet();
}

void LogicManager::SendLogicGet() {
    if (!_logicGetRequestParameters) _logicGetRequestParameters = BrivoObject::Create({{"noDump", false}});
    auto request = BrivoApiBase::CreateRequest(LOGIC_GET, _logicGetRequestParameters);
    if (!request) return;
    // Set only once a request exists, so a failed creation does not delay the next attempt.
    lastSent_ = RefTime();
    // The reply comes back through MessageReceived.
    request->Request(nullptr);
}

void LogicManager::OnBrivoMessageReceived(const std::string& message_type, const std::string& error_code,
                                          const BrivoObjectPtr& data, int) {
    if (message_type == LOGIC_GET) {
        OnLogicGet(error_code, data);
    } else if (message_type == LOGIC_EXIT_NODE) {
        OnLogicExitNode(data);
    } else if (message_type == LOGIC_INC_VAR) {
        RequestLogicGet(true);
    }
}

void LogicManager::OnLogicGet(const std::string& error_code, const BrivoObjectPtr& response_data) {
    // Done before the checks, so an error reply clears the time as well.
    _updateRequestedTime = std::chrono::milliseconds(0);
    if (!response_data || !_logicTable || error_code != "ok") return;

    std::vector<std::shared_ptr<LogicNode>> nodes;
    if (const BrivoValue* logic = response_data->Find("logic")) {
        logic->ForEachElement([&](const BrivoValue& element) {
            BrivoObjectPtr tree = element.AsRecord();
            if (!tree) return;
            const BrivoValue* node = tree->Find("node");
            if (!node || !node->AsRecord()) return;
            nodes.push_back(std::make_shared<LogicNode>(*node->AsRecord(), _logicTable));
        });
    }

    // An empty map takes the nodes as they come; otherwise the reply is merged, so node objects
    // that callers already hold stay the current ones.
    if (Nodes_.empty()) {
        _taggedNodes = std::make_unique<std::map<std::string, std::shared_ptr<LogicNode>>>();
        for (const auto& node : nodes) {
            if (!Nodes_.emplace(node->id, node).second)
                throw std::invalid_argument("[LogicManager] node id " + std::to_string(node->id) +
                                            " occurs twice in one reply");
            AddTaggedNode(node);
        }
    } else {
        if (!_taggedNodes) _taggedNodes = std::make_unique<std::map<std::string, std::shared_ptr<LogicNode>>>();
        // Tags are rebuilt from this reply, so those of nodes that have left do not linger.
        _taggedNodes->clear();
        bool requestAgain = false;
        std::set<std::int32_t> listed;
        for (const auto& node : nodes) {
            listed.insert(node->id);
            // Such a node is neither added nor merged, but its id still counts as listed below.
            if (node->id < 1) continue;
            if (node->timeleft == 0) requestAgain = true;
            if (auto held = GetNodeById(node->id)) {
                held->CopyVars(node.get());
                // The held node is tagged, not the reply's copy, which is discarded after its
                // variables have been taken over.
                AddTaggedNode(held);
            } else {
                Nodes_.emplace(node->id, node);
                AddTaggedNode(node);
            }
        }
        // Nodes the reply does not name have ended on the server. With 1, 2 and 3 held and 2 and 4
        // listed, 2 and 4 remain.
        std::erase_if(Nodes_, [&](const auto& entry) { return !listed.count(entry.first); });
        // A timer already at 0 means the reply is about to be outdated. The merge is kept, but
        // LogicUpdated is not raised for it and the timer is not started here.
        if (requestAgain) {
            RequestLogicGet(true);
            return;
        }
    }

    if (!LogicUpdated.Empty()) LogicUpdated.Raise(Nodes_);
    StartSecondsTimer();
}

void LogicManager::AddTaggedNode(const std::shared_ptr<LogicNode>& node) {
    if (!node || !node->tree() || !_taggedNodes) return;
    for (const auto& tag : node->tree()->tags) {
        // When two nodes share a tag, the one added last holds it.
        if (!tag.empty()) (*_taggedNodes)[tag] = node;
    }
}

void LogicManager::OnLogicExitNode(const BrivoObjectPtr& data) {
    if (!ExitNode.Empty()) {
        if (!data) throw std::invalid_argument("[LogicManager] \"logic.exitNode\" without data");
        const BrivoValue* results = data->Find("results");
        // Raised before the new request, while the node that was left is still held. An id not
        // held gives subscribers a null node, and missing results a null list.
        ExitNode.Raise(GetNodeById(data->SafeGetValue<std::int32_t>("id", 0)), results ? results->AsList() : nullptr);
    }
    RequestLogicGet(true);
}

void LogicManager::StartSecondsTimer() {
    // A running timer goes on undisturbed, so frequent replies do not shift its ticks.
    if (timerGeneration_ != 0) return;
    timerGeneration_ = ++timerStarts_;
    ScheduleTick(timerGeneration_, std::chrono::milliseconds(0));
}

void LogicManager::ScheduleTick(std::uint64_t generation, std::chrono::milliseconds delay) {
    std::weak_ptr<LogicManager> weak = weak_from_this();
    auto tick = [weak, generation] {
        auto self = weak.lock();
        // A tick of a timer that was stopped (Dispose) does nothing and posts no next one.
        if (!self || self->timerGeneration_ != generation) return;
        // The next tick is posted before this one's work, so an exception from that work does not
        // stop the timer.
        self->ScheduleTick(generation, SECONDS_TIMER_PERIOD_MS);
        self->OnSecondsTimerTick();
    };
    if (delay.count() == 0) {
        mainThread_->Post(std::move(tick));
    } else {
        mainThread_->PostAfter(delay, std::move(tick));
    }
}

// The start counter is left alone, so a restarted timer gets a new number and ticks of the stopped
// one stay invalid.
void LogicManager::StopSecondsTimer() { timerGeneration_ = 0; }

void LogicManager::OnSecondsTimerTick() {
    if (Nodes_.empty()) return;
    bool ranOut = false;
    for (auto& [id, node] : Nodes_) {
        // Only positive timers count down, so each reports running out once, on the step from 1 to
        // 0; later ticks leave it at 0.
        if (node->timeleft > 0 && --node->timeleft == 0) ranOut = true;
    }
    // Asked after the loop, so several timers ending in the same tick make one request.
    if (ranOut) RequestLogicGet(true);
}

void LogicManager::OnBrivoCommunicatorPreDestroy() { Dispose(); }

void LogicManager::Dispose() {
    StopSecondsTimer();
    // Makes a request already posted for later do nothing when it comes due.
    delayedRequest_ = 0;
    if (_brivoCommunicator) {
        // Identity only: the handlers are found by owner and method, the weak owner is not used.
        _brivoCommunicator->MessageReceived.Remove(this, MethodId<&LogicManager::OnBrivoMessageReceived>());
        _brivoCommunicator->PreDestroy.Remove(this, MethodId<&LogicManager::OnBrivoCommunicatorPreDestroy>());
        _brivoCommunicator.reset();
    }
    _logicTable.reset();
    Nodes_.clear();
    _taggedNodes.reset();
}

}  // namespace Corvel::Brivo
