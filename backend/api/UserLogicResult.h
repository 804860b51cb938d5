/*
 * Carries one result as plain fields, with a table that ties each field to its key in a record.
 * The constructor from a BrivoObjectPtr fills them through ReadFrom.
 */
#pragma once
// UserLogicResult: one result of a left logic node.

#include "backend/api/BrivoApiRecord.h"

namespace Corvel::Brivo {

struct UserLogicResult : BrivoApiRecord<UserLogicResult> {
    // Optional, so that a missing text can be told from an empty one.
    std::optional<std::string> name;
    std::optional<std::string> type;
    std::optional<std::string> stringID;
    BrivoValue custom;
    std::int32_t nodeID = 0;
    bool onFail = false;
    std::int32_t itemID = 0;
    std::int32_t value = 0;

    UserLogicResult() = default;
    UserLogicResult(const BrivoObjectPtr& data) { ReadFrom(data); }
    // A new field needs an entry here as well.
    static constexpr auto Fields() { return std::tuple{RecordField("name", &UserLogicResult::name), RecordField("type", &UserLogicResult::type), RecordField("stringID", &UserLogicResult::stringID), RecordField("custom", &UserLogicResult::custom), RecordField("nodeID", &UserLogicResult::nodeID), RecordField("onFail", &UserLogicResult::onFail), RecordField("itemID", &UserLogicResult::itemID), RecordField("value", &UserLogicResult::value)}; }
};

}  // namespace Corvel::Brivo
