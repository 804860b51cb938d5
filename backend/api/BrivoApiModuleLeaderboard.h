#pragma once
// BrivoApiModuleLeaderboard: portions of a leaderboard's rows (optionally with the player's own
// row) and the player's place on a board. "self" of a "leaderboard.get" reply that is no record
// gives a record of zeros, never none; "timeLeft" is seconds with a fraction.
//
// Every operation returns true when the request was handed to the request layer and false when
// no request could be made (then the callback is never called). Main thread only.

#include "backend/api/BrivoApiOperation.h"
#include "backend/api/LeaderboardRecord.h"

#include <memory>

namespace Corvel::Brivo {

class BrivoApiModuleLeaderboard : public std::enable_shared_from_this<BrivoApiModuleLeaderboard> {
public:
    using GetRow = BrivoApiOperation<"leaderboard.get",
        Fields<Field::Text<"boardID">, Field::IntWhenSet<"minPlace">, Field::IntWhenSet<"limit">,
               Field::BoolWhenSet<"getSelf">, Field::BoolWhenSet<"getPrev">, Field::IntWhenSet<"entityID">>,
        Reply<From::Text<"boardID">, From::List<"list", LeaderboardRecord>, From::Record<"self", LeaderboardRecord>,
              From::Float<"timeLeft">, From::Int<"period">, From::Int<"startTS">, From::Int<"endTS">>>;
    using PlaceRow = BrivoApiOperation<"leaderboard.place",
        Fields<Field::Text<"boardID">, Field::IntWhenSet<"entityID">, Field::BoolWhenSet<"getPrev">>,
        Reply<From::Text<"boardID">, From::Int<"place">, From::Int<"period">>>;

    using GetCallback = GetRow::Callback;
    using PlaceCallback = PlaceRow::Callback;

    bool Get(const BrivoApiText& boardID, std::int32_t minPlace, std::int32_t limit, bool getSelf, bool getPrev,
             std::int32_t entityID, GetCallback callback);
    bool Place(const BrivoApiText& boardID, std::int32_t entityID, bool getPrev, PlaceCallback callback);

private:
    friend class BrivoApi;
    struct Private {};

public:
    explicit BrivoApiModuleLeaderboard(Private) {}
};

}  // namespace Corvel::Brivo
