#pragma once
// LeaderboardRecord: one row of a leaderboard. `info` is the player's profile as JSON text.

#include "backend/api/BrivoApiRecord.h"

namespace Corvel::Brivo {

struct LeaderboardRecord : BrivoApiRecord<LeaderboardRecord> {
    std::int32_t id = 0;
    std::int32_t place = 0;
    float score = 0;
    std::optional<std::string> info;
    std::optional<std::string> customInfo;

    LeaderboardRecord() = default;
    LeaderboardRecord(const BrivoObjectPtr& data) { ReadFrom(data); }
    static constexpr auto Fields() {
        return std::tuple{RecordField("id", &LeaderboardRecord::id), RecordField("place", &LeaderboardRecord::place),
                          RecordField("score", &LeaderboardRecord::score), RecordField("info", &LeaderboardRecord::info),
                          RecordField("customInfo", &LeaderboardRecord::customInfo)};
    }
};

}  // namespace Corvel::Brivo
