#pragma once
// UserInfo: a member of a clan.

#include "backend/api/BrivoApiRecord.h"

namespace Corvel::Brivo {

struct UserInfo : BrivoApiRecord<UserInfo> {
    std::int32_t id = 0;

    UserInfo() = default;
    UserInfo(const BrivoObjectPtr& data) { ReadFrom(data); }
    static constexpr auto Fields() { return std::tuple{RecordField("id", &UserInfo::id)}; }
};

}  // namespace Corvel::Brivo
