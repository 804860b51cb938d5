/*
 * Builds the fixed server zone, gives it to each new manager as its starting zone, and drops the
 * table reference on Dispose or destruction; a repeated Dispose finds nothing to release.
 */
#include "backend/tables/CalendarManager.h"

namespace Corvel::Brivo {

FixedTimeZone CalendarManager::MakeServerTimeZone() {
    FixedTimeZone zone;
    zone.Id = SERVER_TIME_ZONE_NAME;
    zone.DisplayName = SERVER_TIME_ZONE_NAME;
    zone.StandardName = SERVER_TIME_ZONE_NAME;
    zone.BaseUtcOffset = SERVER_TIME_ZONE_OFFSET;
    zone.SupportsDaylightSavingTime = false;
    return zone;
}

CalendarManager::CalendarManager() : ServerTimeZone_(MakeServerTimeZone()) {}

CalendarManager::~CalendarManager() { Dispose(); }

void CalendarManager::Dispose() { _calendarTable.reset(); }

}  // namespace Corvel::Brivo
