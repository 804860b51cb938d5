#pragma once
// ChampPlayer: one participant of the running championship with its points ({"id", "pts"}).

#include "backend/api/BrivoApiRecord.h"

namespace Corvel::Brivo {

struct ChampPlayer : BrivoApiRecord<ChampPlayer> {
    std::int32_t id = 0;
    std::int32_t pts = 0;

    ChampPlayer() = default;
    ChampPlayer(const BrivoObjectPtr& data) { ReadFrom(data); }
    static constexpr auto Fields() { return std::tuple{RecordField("id", &ChampPlayer::id), RecordField("pts", &ChampPlayer::pts)}; }
};

}  // namespace Corvel::Brivo
