/*
 * Sends the two leaderboard queries; with no subscription here, results come only through the
 * callbacks.
 */
#include "backend/api/BrivoApiModuleLeaderboard.h"

#include <utility>

namespace Corvel::Brivo {

// Values go in the order of the row's Fields, which puts entityID last here but before getPrev in
// Place.
bool BrivoApiModuleLeaderboard::Get(const BrivoApiText& boardID, std::int32_t minPlace, std::int32_t limit,
                                    bool getSelf, bool getPrev, std::int32_t entityID, GetCallback callback) {
    return GetRow::Send(weak_from_this(), std::move(callback), boardID, minPlace, limit, getSelf, getPrev, entityID);
}

bool BrivoApiModuleLeaderboard::Place(const BrivoApiText& boardID, std::int32_t entityID, bool getPrev,
                                      PlaceCallback callback) {
    return PlaceRow::Send(weak_from_this(), std::move(callback), boardID, entityID, getPrev);
}

}  // namespace Corvel::Brivo
