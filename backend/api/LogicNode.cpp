/*
 * Joins a server node record with its table description and derives the node's countdown from
 * both. The constructor finds the node, lets the table's checks set the timer, then walks the
 * server's variables, whose timer values come last and so win. CopyVars later shares another
 * node's list and replays its timers through the same RefreshTimerVar.
 */
#include "backend/api/LogicNode.h"

#include "backend/record/DebugLogger.h"

#include <algorithm>
#include <stdexcept>

namespace Corvel::Brivo {

namespace {

template <class Entries>
auto FindByField(const Entries& entries, std::optional<std::string> Entries::value_type::*field, const std::string& text) {
    // An entry whose field is unset never equals the text, so it is passed over.
    return std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return (e.*field) == text; });
}

}  // namespace

LogicNode::LogicNode(const BrivoObject& data, const std::shared_ptr<const LogicTable>& logic_table) {
    id = data.SafeGetValue<std::int32_t>("id", 0);

    if (logic_table) {
        if (auto items = logic_table->Items()) {
            for (const auto& [treeId, tree] : *items) {
                auto found = std::find_if(tree->nodes.begin(), tree->nodes.end(),
                                          [&](const auto& n) { return n && n->id == id; });
                if (found != tree->nodes.end()) {
                    tree_ = tree;
                    node_ = *found;
                    break;
                }
            }
        }
    }
    // The early return leaves the list pointer null and timeleft at -1.
    if (!node_) {
        DebugLogger::LogError("[LogicNode] Table node not found. id = " + std::to_string(id));
        return;
    }

    for (const auto& check : node_->checks) RefreshTimerVar(check.type.value_or(""), check.value);

    const BrivoValue* serverVars = data.Find("vars");
    // Without a sequence the list stays null, which differs from the empty list an empty sequence
    // gives.
    if (!serverVars || !serverVars->IsSequence()) return;
    vars_ = std::make_shared<VarList>();
    vars_->reserve(std::max(serverVars->SequenceSize(), node_->vars.size()));
    serverVars->ForEachElement([&](const BrivoValue& element) {
        BrivoObjectPtr record = element.AsRecord();
        if (!record) throw std::invalid_argument("[LogicNode] a \"vars\" element is not a record");
        const std::int32_t value = record->SafeGetValue<std::int32_t>("value", 0);
        const std::int32_t maxValue = record->SafeGetValue<std::int32_t>("maxValue", 0);

        const std::string name = record->SafeGetString("name", "");
        auto byName = FindByField(node_->vars, &BrivoTableLogicRawNodeVar::name, name);
        // A name match settles the element; its type is not tried.
        if (byName != node_->vars.end()) {
            vars_->push_back({BrivoTableLogicNodeVar::From(&*byName), value, maxValue});
            return;
        }
        const std::string type = record->SafeGetString("type", "");
        if (type.empty()) return;
        auto byType = FindByField(node_->checks, &BrivoTableLogicRawNodeCheck::type, type);
        // A type absent from this node's checks is dropped, timers included. With a "timer" check
        // of 600 and a server value of 420, timeleft goes from 600 to 420.
        if (byType == node_->checks.end()) return;
        vars_->push_back({BrivoTableLogicNodeVar::From(&*byType), value, maxValue});
        RefreshTimerVar(type, value);
    });
}

void LogicNode::CopyVars(const LogicNode* src_node) {
    if (!src_node || !src_node->vars_) return;
    vars_ = src_node->vars_;
    for (const auto& v : *vars_) {
        if (v.var && v.var->type) RefreshTimerVar(*v.var->type, v.value);
    }
}

bool LogicNode::RefreshTimerVar(const std::string& var_type, std::int32_t var_value) {
    if (var_type != TIMEOUT && var_type != TIMER) return false;
    timeleft = var_value;
    // The later call decides both fields, so "timer" after "timeout" clears the flag.
    isTimeout_ = var_type == TIMEOUT;
    return true;
}

}  // namespace Corvel::Brivo
