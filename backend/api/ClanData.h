#pragma once
// ClanData: the player's clan as the server describes it.

#include "backend/api/BrivoApiRecord.h"

namespace Corvel::Brivo {

struct ClanData : BrivoApiRecord<ClanData> {
    std::optional<std::string> name;

    ClanData() = default;
    ClanData(const BrivoObjectPtr& data) { ReadFrom(data); }
    static constexpr auto Fields() { return std::tuple{RecordField("name", &ClanData::name)}; }
};

}  // namespace Corvel::Brivo
