#pragma once
// CalendarManager: the holder of the calendar table and of the server's time zone, created and
// disposed by the game API. Nothing queues a calendar table yet; the manager only carries the
// zone, "server time": UTC+3 hours without daylight saving, fixed in code so that no time-zone
// database is read and the machine's own zone never counts.

#include "backend/tables/BrivoTable.h"
#include "backend/tables/BrivoTableCalendarItem.h"

#include <chrono>
#include <memory>
#include <string>

namespace Corvel::Brivo {

// A zone with one offset from UTC all year.
struct FixedTimeZone {
    std::string Id;
    std::string DisplayName;
    std::string StandardName;
    std::chrono::minutes BaseUtcOffset{0};
    bool SupportsDaylightSavingTime = false;

    // The wall-clock time of the zone at the UTC instant `utc`.
    std::chrono::system_clock::time_point ToLocal(std::chrono::system_clock::time_point utc) const {
        return utc + BaseUtcOffset;
    }
    bool operator==(const FixedTimeZone&) const = default;
};

class CalendarManager {
public:
    static constexpr const char* SERVER_TIME_ZONE_NAME = "server time";
    static constexpr std::chrono::hours SERVER_TIME_ZONE_OFFSET{3};

    // "server time" at UTC+3, no daylight saving.
    static FixedTimeZone MakeServerTimeZone();

    CalendarManager();
    ~CalendarManager();
    CalendarManager(const CalendarManager&) = delete;
    CalendarManager& operator=(const CalendarManager&) = delete;

    const FixedTimeZone& ServerTimeZone() const { return ServerTimeZone_; }
    void SetServerTimeZone(FixedTimeZone zone) { ServerTimeZone_ = std::move(zone); }
    const std::shared_ptr<BrivoTable<BrivoTableCalendarItem>>& CalendarTable() const { return _calendarTable; }

    // Forgets the table.
    void Dispose();

private:
    FixedTimeZone ServerTimeZone_;
    std::shared_ptr<BrivoTable<BrivoTableCalendarItem>> _calendarTable;
};

}  // namespace Corvel::Brivo
