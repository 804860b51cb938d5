#pragma once
// DailyController: the seven-day cycle of daily coin gifts. It keeps the day of the cycle
// ("dailyInd"), whether today's gift can still be taken ("dailyAvailable") and when the game was
// last seen ("dailyDay"); a new local calendar day moves the cycle on, and a gap of more than 24
// hours since the game was last seen restarts it at day 0.
//
// - Calendar days are local: a local date is the UTC moment moved by the zone's offset at that
//   moment (LocalOffset(), the system zone unless a test sets a rule), so a daylight-saving change
//   moves the date line but not the hours between two moments, which are UTC hours.
// - "dailyDay" is stored as ISO-8601 UTC ("2026-12-31T22:00:00Z"); an unreadable stored moment is
//   logged and counts as never seen (the cycle restarts at day 0).
// - A clock that stands before the last-seen moment grants nothing.
// - The day index stays within the gift table: it moves from -1 (after the last gift was taken)
//   or 0..5 to the next day, and from day 6 (its gift missed) back to day 0; a stored index
//   outside -1..6 is logged and read as -1. The gift is paid once per available day.
// Main thread only.

#include "platform/engine/MonoSingleton.h"
#include "platform/engine/Routine.h"

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

class DailyController : public Corvel::MonoSingleton<DailyController> {
public:
    using TimePoint = std::chrono::system_clock::time_point;
    using ZoneOffset = std::function<std::chrono::seconds(TimePoint utc)>;

    static constexpr const char* DAILY_IND_KEY = "dailyInd";
    static constexpr const char* DAILY_AVAILABLE_KEY = "dailyAvailable";
    static constexpr const char* DAILY_DAY_KEY = "dailyDay";
    static constexpr int DAYS_COUNT = 7;
    static constexpr double DAY_POLL_SECONDS = 10;  // scaled
    static constexpr double NEW_CYCLE_HOURS = 24;

    // The local zone's offset from UTC at a UTC moment.
    static ZoneOffset& LocalOffset();
    // The system zone's rule.
    static std::chrono::seconds SystemOffset(TimePoint utc);
    // The local calendar day of a UTC moment.
    static std::chrono::sys_days LocalDate(TimePoint utc);
    static std::string FormatUtc(TimePoint utc);
    // The moment of an ISO-8601 UTC text ("YYYY-MM-DDTHH:MM:SSZ"); none for any other text.
    static std::optional<TimePoint> ParseUtc(const std::string& text);

    const std::array<int, DAYS_COUNT> dailyRewards{1, 2, 2, 2, 3, 3, 5};

    int CurrentDay() const { return _currentDay; }
    bool DailyAvailable() const { return _dailyAvailable; }
    // The gift of cycle day `day` (0 outside the table).
    int RewardOf(int day) const;

    void OnGetReward();
    void GetDaily();
    void ThrowOnFirstDay();
    void CheckDate();
    void SetDate();

protected:
    void Start() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;

private:
    Corvel::Routine DayChangePoll();
    TimePoint Now() const;

    std::optional<TimePoint> _prevTime;  // none: never seen
    int _currentDay = 0;
    bool _dailyAvailable = false;
};
