#pragma once
// UserLogicTree: one logic tree of the player; a tree read from a record always has a node.

#include "backend/api/BrivoApiRecord.h"
#include "backend/api/UserLogicNode.h"

namespace Corvel::Brivo {

struct UserLogicTree : BrivoApiRecord<UserLogicTree> {
    std::int32_t id = 0;
    std::optional<UserLogicNode> node;

    UserLogicTree() = default;
    UserLogicTree(const BrivoObjectPtr& data) { ReadFrom(data); }
    static constexpr auto Fields() { return std::tuple{RecordField("id", &UserLogicTree::id), RecordField("node", &UserLogicTree::node)}; }
};

}  // namespace Corvel::Brivo
