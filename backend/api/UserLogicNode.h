#pragma once
// UserLogicNode: the player's active node of a logic tree; `vars` is none only in a node built from none.

#include "backend/api/BrivoApiRecord.h"
#include "backend/api/UserLogicVar.h"

namespace Corvel::Brivo {

struct UserLogicNode : BrivoApiRecord<UserLogicNode> {
    std::int32_t id = 0;
    std::int32_t completion = 0;
    std::optional<std::vector<UserLogicVar>> vars;

    UserLogicNode() = default;
    UserLogicNode(const BrivoObjectPtr& data) { ReadFrom(data); }
    static constexpr auto Fields() { return std::tuple{RecordField("id", &UserLogicNode::id), RecordField("completion", &UserLogicNode::completion), RecordField("vars", &UserLogicNode::vars)}; }
};

}  // namespace Corvel::Brivo
