/*
 * Holds one badge as plain data: the constructor hands its object to the base's ReadFrom, and
 * Fields pairs each record name with its member, so a new member needs its own entry there.
 */
#pragma once
// UserBadge: one badge of the player.

#include "backend/api/BrivoApiRecord.h"

namespace Corvel::Brivo {

struct UserBadge : BrivoApiRecord<UserBadge> {
    std::int32_t id = 0;
    std::optional<std::string> stringID;
    std::int32_t level = 0;
    std::int32_t count = 0;
    std::int32_t total = 0;
    float condValue = 0;

    UserBadge() = default;
    UserBadge(const BrivoObjectPtr& data) { ReadFrom(data); }
    static constexpr auto Fields() { return std::tuple{RecordField("id", &UserBadge::id), RecordField("stringID", &UserBadge::stringID), RecordField("level", &UserBadge::level), RecordField("count", &UserBadge::count), RecordField("total", &UserBadge::total), RecordField("condValue", &UserBadge::condValue)}; }
};

}  // namespace Corvel::Brivo
