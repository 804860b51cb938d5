#pragma once
// LogicNode: one active node of the player's logic trees as the server reported it ("logic.get"),
// joined with its description in the logic table; BrivoLogicNodeVar: one of its variables with the
// server's current and maximal value.
//
// A node is looked up in the table by its id alone, across all trees (the first match wins).
// `timeleft` is the seconds left on the node's timer: -1 without a timer, 0 once it ran out. The
// table's "timer"/"timeout" checks set it, and a server variable of that type overrides it.

#include "backend/record/BrivoObject.h"
#include "backend/tables/BrivoTable.h"
#include "backend/tables/BrivoTableLogicItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Corvel::Brivo {

struct BrivoLogicNodeVar {
    // The typed definition from the table; none when its entry has no typed form.
    std::shared_ptr<BrivoTableLogicNodeVar> var;
    std::int32_t value = 0;
    std::int32_t maxValue = 0;
};

class LogicNode {
public:
    using VarList = std::vector<BrivoLogicNodeVar>;
    using LogicTable = BrivoTable<BrivoTableLogicItem>;

    static constexpr const char* TIMER = "timer";
    static constexpr const char* TIMEOUT = "timeout";

    // From one node record of the reply ({"id", "vars": [{"name", "type", "value", "maxValue"}]})
    // and the loaded table. A "vars" element that is not a record throws std::invalid_argument.
    LogicNode(const BrivoObject& data, const std::shared_ptr<const LogicTable>& logic_table);

    // Takes over the variables of a newer copy of the same node (the same list object) and the
    // timer they carry; without a timer among them the running countdown stays.
    void CopyVars(const LogicNode* src_node);
    // "timer" or "timeout": sets the countdown and isTimeout, true; any other type: false.
    bool RefreshTimerVar(const std::string& var_type, std::int32_t var_value);

    const std::shared_ptr<const BrivoTableLogicItem>& tree() const { return tree_; }
    void tree(std::shared_ptr<const BrivoTableLogicItem> value) { tree_ = std::move(value); }
    const std::shared_ptr<const BrivoTableLogicNode>& node() const { return node_; }
    void node(std::shared_ptr<const BrivoTableLogicNode> value) { node_ = std::move(value); }
    const std::shared_ptr<VarList>& vars() const { return vars_; }
    void vars(std::shared_ptr<VarList> value) { vars_ = std::move(value); }
    bool isTimeout() const { return isTimeout_; }
    void isTimeout(bool value) { isTimeout_ = value; }

    std::int32_t id = 0;
    std::int32_t timeleft = -1;

private:
    std::shared_ptr<const BrivoTableLogicItem> tree_;
    std::shared_ptr<const BrivoTableLogicNode> node_;
    std::shared_ptr<VarList> vars_;
    bool isTimeout_ = false;
};

}  // namespace Corvel::Brivo
