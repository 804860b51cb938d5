/*
 * Carries a variable's texts and numbers as plain fields, tied to their record keys by Fields()
 * and filled through ReadFrom; UserLogicNode holds a list of these.
 */
#pragma once
// UserLogicVar: one variable of a logic node.

#include "backend/api/BrivoApiRecord.h"

namespace Corvel::Brivo {

struct UserLogicVar : BrivoApiRecord<UserLogicVar> {
    std::optional<std::string> type;
    std::optional<std::string> name;
    std::int32_t value = 0;
    std::int32_t maxValue = 0;
    // The one fractional number here; value and maxValue are whole.
    float condValue = 0;

    UserLogicVar() = default;
    UserLogicVar(const BrivoObjectPtr& data) { ReadFrom(data); }
    static constexpr auto Fields() { return std::tuple{RecordField("type", &UserLogicVar::type), RecordField("name", &UserLogicVar::name), RecordField("value", &UserLogicVar::value), RecordField("maxValue", &UserLogicVar::maxValue), RecordField("condValue", &UserLogicVar::condValue)}; }
};

}  // namespace Corvel::Brivo
