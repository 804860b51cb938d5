#include "tests/peers/ScriptedFaults.h"

#include <utility>
#include <vector>

namespace Corvel::Peers {

ScriptedFaults::ScriptedFaults(GameServerCore& core) : core_(core) {
    core_.SetRequestHook(
        [this](const RequestView& request, const GameServerCore::Handling& handle) { return Apply(request, handle); });
}

ScriptedFaults::~ScriptedFaults() { core_.SetRequestHook({}); }

HandledRequest ScriptedFaults::Apply(const RequestView& request, const GameServerCore::Handling& handle) {
    const std::optional<Fault> fault = Take(request.type, request.data);
    if (!fault) return handle();
    HandledRequest out;
    switch (fault->kind) {
        case FaultKind::ErrorCode:
            out.reply = CoreOutput::SendTo(
                request.connection, GameServerCore::Reply(request.type, request.id, GameValue::Map(), fault->errorCode));
            return out;
        case FaultKind::Close:
            out.extra.push_back(CoreOutput::CloseOf(request.connection, fault->closeCode, fault->closeReason));
            return out;
        case FaultKind::Drop:
            out.extra.push_back(CoreOutput::DropOf(request.connection));
            return out;
        default:
            break;
    }
    out = handle();
    if (!out.reply) return out;
    switch (fault->kind) {
        case FaultKind::Hold: {
            std::lock_guard lock(mutex_);
            held_.push_back(Held{request.type, std::move(*out.reply)});
            out.reply.reset();
            break;
        }
        case FaultKind::NoReply:  // the request took effect, the answer is lost
            out.reply.reset();
            break;
        case FaultKind::WrongType:
            out.reply->message.Set("t", fault->wrongType);
            break;
        case FaultKind::ZeroId:
            out.reply->message.Set("id", 0);
            break;
        default:
            break;
    }
    return out;
}

std::optional<Fault> ScriptedFaults::Take(const std::string& type, const GameValue& data) {
    std::lock_guard lock(mutex_);
    auto it = faults_.find(type);
    if (it == faults_.end()) return std::nullopt;
    auto& queue = it->second;
    for (auto f = queue.begin(); f != queue.end(); ++f) {
        if (!f->actionId.empty() && f->actionId != data.StringAt("actionID")) continue;
        Fault taken = *f;
        if (--f->times <= 0) queue.erase(f);
        if (queue.empty()) faults_.erase(it);
        return taken;
    }
    return std::nullopt;
}

void ScriptedFaults::AddFault(const std::string& type, Fault fault) {
    if (fault.times <= 0) return;
    std::lock_guard lock(mutex_);
    faults_[type].push_back(std::move(fault));
}

void ScriptedFaults::AnswerWithCode(const std::string& type, const std::string& errorCode, int times) {
    AddFault(type, Fault::Code(errorCode, times));
}

void ScriptedFaults::HoldReplies(const std::string& type, int times) { AddFault(type, Fault::Of(FaultKind::Hold, times)); }

void ScriptedFaults::ClearFaults() {
    std::lock_guard lock(mutex_);
    faults_.clear();
}

std::size_t ScriptedFaults::HeldCount() const {
    std::lock_guard lock(mutex_);
    return held_.size();
}

std::size_t ScriptedFaults::ReleaseHeld(const std::string& type) {
    std::vector<CoreOutput> out;
    {
        std::lock_guard lock(mutex_);
        for (auto it = held_.begin(); it != held_.end();) {
            if (type.empty() || it->type == type) {
                out.push_back(std::move(it->output));
                it = held_.erase(it);
            } else {
                ++it;
            }
        }
    }
    const std::size_t count = out.size();
    core_.Send(std::move(out));
    return count;
}

}  // namespace Corvel::Peers
