#pragma once
// ClanInfo: a clan found or asked for by id.

#include "backend/api/BrivoApiRecord.h"

namespace Corvel::Brivo {

struct ClanInfo : BrivoApiRecord<ClanInfo> {
    std::int32_t id = 0;

    ClanInfo() = default;
    ClanInfo(const BrivoObjectPtr& data) { ReadFrom(data); }
    static constexpr auto Fields() { return std::tuple{RecordField("id", &ClanInfo::id)}; }
};

}  // namespace Corvel::Brivo
