#pragma once
// ClanSearchField: one condition of a clan search; the operator and value are the server's.

#include "backend/api/BrivoApiRecord.h"

namespace Corvel::Brivo {

struct ClanSearchField : BrivoApiRecord<ClanSearchField> {
    std::optional<std::string> name;
    std::optional<std::string> oper;
    BrivoValue value;

    ClanSearchField() = default;
    ClanSearchField(const BrivoObjectPtr& data) { ReadFrom(data); }
    static constexpr auto Fields() { return std::tuple{RecordField("name", &ClanSearchField::name), RecordField("oper", &ClanSearchField::oper), RecordField("value", &ClanSearchField::value)}; }
};

}  // namespace Corvel::Brivo
