/*
 * Keeps the daily gift cycle in the preferences and moves it on by comparing local dates and UTC
 * hours. Start loads the stored state, lets CheckDate choose between no change, the next day and a
 * restart, starts the poll and then stores the present moment. GetDaily makes a gift available and
 * OnGetReward pays it and closes it, both writing the preferences as they go. DayChangePoll covers
 * a game left open over midnight.
 */
#include "game/meta/DailyController.h"

#include "backend/record/InvariantNumber.h"
#include "game/app/Currency.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/EngineLog.h"

#include <cstdio>
#include <ctime>

using namespace std::chrono;
using Corvel::EngineLog;

namespace {

Corvel::Preferences& Prefs() { return *Corvel::Preferences::Current(); }

// Hours from 0001-01-01 to 1970-01-01 (719162 days).
constexpr double YEAR_ONE_TO_1970_HOURS = 719162.0 * 24;

}  // namespace

// Returns a reference to the shared rule, so assigning to the result replaces it for all callers.
// An empty rule makes LocalDate use an offset of zero.
DailyController::ZoneOffset& DailyController::LocalOffset() {
    static ZoneOffset rule = &DailyController::SystemOffset;
    return rule;
}

seconds DailyController::SystemOffset(TimePoint utc) {
    const std::time_t t = system_clock::to_time_t(utc);
    std::tm local{};
    if (!localtime_r(&t, &local)) return seconds(0);
    // tm_gmtoff already includes daylight saving for that moment.
    return seconds(local.tm_gmtoff);
}

sys_days DailyController::LocalDate(TimePoint utc) {
    const auto& rule = LocalOffset();
    const seconds offset = rule ? rule(utc) : seconds(0);
    // Shifts first, then cuts to the day: 22:00 UTC on 5 January at UTC+2 becomes 00:00 on the
    // 6th. The result names a local date and is not a UTC moment.
    return floor<days>(utc + offset);
}

std::string DailyController::FormatUtc(TimePoint utc) {
    // floor rounds down also before 1970, so the time of day is never negative.
    const auto day = floor<days>(utc);
    const year_month_day date(day);
    const hh_mm_ss time(floor<seconds>(utc - day));
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

std::optional<DailyController::TimePoint> DailyController::ParseUtc(const std::string& text) {
    // The length is tested first, which keeps the fixed positions here and in number() inside the
    // text.
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':' ||
        text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    // Gives -1 when a character is not a digit; the range check below turns that into a refusal.
    auto number = [&text](std::size_t at, std::size_t length) -> int {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const int y = number(0, 4), mo = number(5, 2), d = number(8, 2), h = number(11, 2), mi = number(14, 2),
              s = number(17, 2);
    // Month 0, day 0 and dates such as 30 February pass here and are refused by date.ok().
    if (y < 1970 || mo < 0 || d < 0 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return std::nullopt;
    const year_month_day date{year(y), month(static_cast<unsigned>(mo)), day(static_cast<unsigned>(d))};
    if (!date.ok()) return std::nullopt;
    return sys_days(date) + hours(h) + minutes(mi) + seconds(s);
}

int DailyController::RewardOf(int day) const {
    return day >= 0 && day < DAYS_COUNT ? dailyRewards[static_cast<std::size_t>(day)] : 0;
}

DailyController::TimePoint DailyController::Now() const { return engine().UtcNow(); }

void DailyController::Start() {
    _currentDay = Prefs().GetInt(DAILY_IND_KEY, 0);
    // -1 is a valid stored value: the last gift was taken and the next new day starts at day 0.
    if (_currentDay < -1 || _currentDay >= DAYS_COUNT) {
        EngineLog::Error("[DailyController] stored day " + std::to_string(_currentDay) + " is outside the cycle; read as -1");
        _currentDay = -1;
        Prefs().SetInt(DAILY_IND_KEY, _currentDay);
    }
    const std::string stored = Prefs().GetString(DAILY_DAY_KEY, "");
    if (!stored.empty()) {
        _prevTime = ParseUtc(stored);
        if (!_prevTime) EngineLog::Error("[DailyController] unreadable last-seen moment '" + stored + "'; read as never seen");
    }
    // Must come before SetDate, which overwrites the last-seen moment compared here, and before
    // the flag is read, since a new day writes that flag.
    CheckDate();
    // Without a new day this brings back the stored state; a missing key counts as available.
    _dailyAvailable = Prefs().GetInt(DAILY_AVAILABLE_KEY, 1) == 1;
    StartRoutine(DayChangePoll());
    SetDate();
    EngineLog::Log("_currentDay " + std::to_string(_currentDay));
    EngineLog::Log(std::string("_dailyAvailable ") + (_dailyAvailable ? "True" : "False"));
}

void DailyController::CheckDate() {
    const TimePoint now = Now();
    if (!_prevTime) {
        // Never seen: the earliest date (1 January of year 1), so more than a day ago.
        const double sinceYearOne = duration<double, std::ratio<3600>>(now - sys_days(year(1970) / 1 / 1)).count() +
                                    YEAR_ONE_TO_1970_HOURS;
        EngineLog::Error("Hours = " + Corvel::InvariantNumber::FormatDouble(sinceYearOne));
        ThrowOnFirstDay();
        return;
    }
    // The same local date changes nothing, however many hours have passed, and neither does an
    // earlier one.
    if (LocalDate(now) <= LocalDate(*_prevTime)) return;
    const double hoursPassed = duration<double, std::ratio<3600>>(now - *_prevTime).count();
    if (hoursPassed < 0) {
        // A later local date with an earlier moment: the zone moved, not the time.
        EngineLog::Error("[DailyController] the clock is behind the last-seen moment; no new day");
        return;
    }
    EngineLog::Error("Hours = " + Corvel::InvariantNumber::FormatDouble(hoursPassed));
    // The limit is strict: exactly 24 hours on the next date takes day 3 to day 4, while 25 hours
    // restart the cycle.
    if (hoursPassed > NEW_CYCLE_HOURS) ThrowOnFirstDay();
    else GetDaily();
}

// Moves -1 to 0, 0 to 1 and so on up to 6, then back to 0, and makes that day's gift available.
void DailyController::GetDaily() {
    EngineLog::Error("Daily reward");
    // Day 6 whose gift was missed goes round to day 0, like a taken one.
    _currentDay = _currentDay >= -1 && _currentDay < DAYS_COUNT - 1 ? _currentDay + 1 : 0;
    Prefs().SetInt(DAILY_IND_KEY, _currentDay);
    _dailyAvailable = true;
    Prefs().SetInt(DAILY_AVAILABLE_KEY, 1);
}

void DailyController::ThrowOnFirstDay() {
    EngineLog::Error("ThrowOnFirstDay");
    // GetDaily adds one to this, so the restart lands on day 0 with its gift ready.
    _currentDay = -1;
    Prefs().SetInt(DAILY_IND_KEY, -1);
    GetDaily();
}

void DailyController::OnGetReward() {
    if (!_dailyAvailable) {
        EngineLog::Warning("[DailyController] today's gift was already taken");
        return;
    }
    if (_currentDay < 0 || _currentDay >= DAYS_COUNT) {
        EngineLog::Error("[DailyController] no gift for day " + std::to_string(_currentDay));
        return;
    }
    // Closed and stored before the payment, so a second call, even one made while the wallet is
    // being changed, stops at the first check.
    _dailyAvailable = false;
    Prefs().SetInt(DAILY_AVAILABLE_KEY, 0);
    if (auto* wallet = Currency::Instance()) wallet->Add(RewardOf(_currentDay), Currency::LocationDaily);
    // Other days keep their index until GetDaily moves it; day 6 pays 5 coins and then leaves -1.
    if (_currentDay == DAYS_COUNT - 1) {
        _currentDay = -1;
        Prefs().SetInt(DAILY_IND_KEY, -1);
    }
}

void DailyController::SetDate() {
    _prevTime = Now();
    Prefs().SetString(DAILY_DAY_KEY, FormatUtc(*_prevTime));
}

// The argument is ignored, so the moment is stored both on pausing and on resuming.
void DailyController::OnApplicationPause(bool) { SetDate(); }

void DailyController::OnApplicationQuit() { SetDate(); }

Corvel::Routine DailyController::DayChangePoll() {
    // Noted once and never lowered, so setting the clock back and forward again does not make a
    // new date.
    sys_days noted = LocalDate(Now());
    for (;;) {
        co_await Corvel::WaitSeconds(DAY_POLL_SECONDS);
        const sys_days today = LocalDate(Now());
        // Only a later date counts, so a clock put back a day grants nothing.
        if (today > noted) {
            // Called directly rather than through CheckDate, so the 24-hour restart does not apply
            // to a game that stayed open.
            GetDaily();
            // Seen on the new day, so that a start later that day is not a second new day.
            SetDate();
            co_return;
        }
    }
}
