// Daily rewards: the cycle on a manual clock in a time zone given by a rule, the gift paid once,
// the day-change poll, and the popup's days and buttons.
#include "game/meta/DailyController.h"

#include "game/app/Currency.h"
#include "game/app/EventController.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/World.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Corvel;
using namespace std::chrono;
using TimePoint = system_clock::time_point;

TimePoint Utc(int y, unsigned mo, unsigned d, int h, int mi = 0) {
    return sys_days(year_month_day{year(y), month(mo), day(d)}) + hours(h) + minutes(mi);
}

// The zone offset in hours, switching to `after` at the UTC moment `change` (none: fixed).
DailyController::ZoneOffset Zone(int before, std::optional<TimePoint> change = std::nullopt, int after = 0) {
    // The moment of the change itself already has the new offset. The values are captured by copy,
    // so the rule can outlive this call.
    return [=](TimePoint utc) { return hours(change && utc >= *change ? after : before); };
}

class DailyTest : public ::testing::Test {
protected:
    DailyTest() {
        EventController::ResetForTesting();
        // Records each payment as location and amount, such as "DAILY 5", so the tests can count
        // payments as well as check the balance.
        Currency::Targets().CastCurrencyIncreased = [this](const std::string& location, int value) {
            paid.push_back(location + " " + std::to_string(value));
        };
    }
    // The offset rule and the currency targets are shared beyond one test, and the target set
    // above holds this fixture, so both are put back here.
    ~DailyTest() override {
        DailyController::LocalOffset() = &DailyController::SystemOffset;
        Currency::Targets() = {};
    }
    // Without a seen moment the key is not written, which the controller reads as never seen only
    // if no earlier value is left in the preferences.
    void Store(int ind, int available, std::optional<TimePoint> seen) {
        world.prefs().SetInt(DailyController::DAILY_IND_KEY, ind);
        world.prefs().SetInt(DailyController::DAILY_AVAILABLE_KEY, available);
        if (seen) world.prefs().SetString(DailyController::DAILY_DAY_KEY, DailyController::FormatUtc(*seen));
    }
    // The clock is set before the controller is asked for, because Start reads it. The frame has
    // zero length, so the moment Start stores is exactly the one passed in.
    DailyController& StartAt(TimePoint now) {
        world.clock().SetUtc(now);
        auto* daily = DailyController::Instance();
        world.RunFrame(Seconds(0));
        return *daily;
    }

    World world;
    std::vector<std::string> paid;
};

// Each case gives the stored state, the last-seen moment and the present, then the day and flag
// expected after Start. The zone cases turn on the local date: at UTC-5, 04:30 and 05:10 UTC are
// 23:30 and 00:10, so forty minutes make a new day; at UTC+5, 18:00 and 20:00 UTC are 23:00 and
// 01:00. The stored day 9 is seen on the same date, so it stays at -1 and keeps its stored flag.
TEST_F(DailyTest, ANewLocalDayMovesTheCycleOnAndAGapOfMoreThanADayRestartsIt) {
    // A zone of UTC+1 that moves to UTC+2 at 01:00 UTC on 28 March (spring), and one of UTC+2
    // that moves to UTC+1 at 01:00 UTC on 31 October (autumn).
    const auto spring = Zone(1, Utc(2027, 3, 28, 1), 2);
    const auto autumn = Zone(2, Utc(2027, 10, 31, 1), 1);
    struct Case {
        const char* label;
        DailyController::ZoneOffset zone;
        int ind, available;
        std::optional<TimePoint> seen;
        TimePoint now;
        int day;
        bool dailyAvailable;
    };
    const Case cases[] = {
        {"first start: restart at day 0", Zone(0), 0, 1, std::nullopt, Utc(2027, 1, 5, 9), 0, true},
        {"same day, taken", Zone(0), 0, 0, Utc(2027, 1, 5, 9), Utc(2027, 1, 5, 20), 0, false},
        {"next morning, 10 h", Zone(0), 0, 0, Utc(2027, 1, 5, 22), Utc(2027, 1, 6, 8), 1, true},
        {"two days later", Zone(0), 2, 0, Utc(2027, 1, 5, 9), Utc(2027, 1, 7, 9), 0, true},
        {"more than 24 h, next date", Zone(0), 3, 0, Utc(2027, 3, 22, 8), Utc(2027, 3, 23, 9), 0, true},
        {"exactly 24 h", Zone(0), 3, 0, Utc(2027, 3, 22, 8), Utc(2027, 3, 23, 8), 4, true},
        // 31 January 22:00 local to 1 February 08:00 local, at UTC+3.
        {"month boundary", Zone(3), 1, 0, Utc(2027, 1, 31, 19), Utc(2027, 2, 1, 5), 2, true},
        {"year boundary", Zone(-5), 4, 0, Utc(2028, 1, 1, 4, 30), Utc(2028, 1, 1, 5, 10), 5, true},
        {"a date that is new only in the zone", Zone(5), 0, 0, Utc(2027, 6, 1, 18), Utc(2027, 6, 1, 20), 1, true},
        {"missed last day wraps to day 0", Zone(0), 6, 1, Utc(2027, 1, 5, 20), Utc(2027, 1, 6, 7), 0, true},
        {"after the last gift: day 0", Zone(0), -1, 0, Utc(2027, 1, 5, 20), Utc(2027, 1, 6, 7), 0, true},
        // Saturday 23:00 at UTC+1 to Sunday 23:30 at UTC+2: 23.5 UTC hours, 24.5 on the wall.
        {"spring change, under a day", spring, 1, 0, Utc(2027, 3, 27, 22), Utc(2027, 3, 28, 21, 30), 2, true},
        // Saturday 23:00 at UTC+2 to Sunday 22:30 at UTC+1: 24.5 UTC hours, 23.5 on the wall.
        {"autumn change, over a day", autumn, 1, 0, Utc(2027, 10, 30, 21), Utc(2027, 10, 31, 21, 30), 0, true},
        {"clock put back two days", Zone(0), 3, 0, Utc(2027, 3, 10, 10), Utc(2027, 3, 8, 10), 3, false},
        {"stored day outside the table", Zone(0), 9, 1, Utc(2027, 1, 5, 9), Utc(2027, 1, 5, 10), -1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears what the previous case stored; otherwise a case without a seen moment would find
        // the old one.
        world.prefs().DeleteAll();
        // The rule has to be in place before StartAt, since Start works out the local dates with
        // it.
        DailyController::LocalOffset() = c.zone;
        Store(c.ind, c.available, c.seen);
        auto& daily = StartAt(c.now);
        EXPECT_EQ(daily.CurrentDay(), c.day);
        EXPECT_EQ(daily.DailyAvailable(), c.dailyAvailable);
        EXPECT_EQ(world.prefs().GetInt(DailyController::DAILY_IND_KEY), c.day);
        EXPECT_EQ(world.prefs().GetInt(DailyController::DAILY_AVAILABLE_KEY), c.dailyAvailable ? 1 : 0);
        // Start stores the present moment in every case, even when the clock was put back.
        EXPECT_EQ(world.prefs().GetString(DailyController::DAILY_DAY_KEY), DailyController::FormatUtc(c.now));
        // The controller is destroyed and a frame is run so that the next StartAt gets a new one,
        // whose Start reads the new preferences.
        GameObject::Destroy(&daily.gameObject());
        world.RunFrame(Seconds(0));
    }
}

TEST_F(DailyTest, TheGiftIsPaidOncePerDayAndTheLastDayEndsTheCycle) {
    struct Case {
        int day;
        int coins;
        int indAfter;
    };
    // The coins follow the reward table 1, 2, 2, 2, 3, 3, 5. Only day 6 changes the index when its
    // gift is taken, to -1.
    const Case cases[] = {{0, 1, 0}, {1, 2, 1}, {4, 3, 4}, {6, 5, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        paid.clear();
        Currency::Instance()->Set(10);
        // Seen an hour before on the same date, so Start leaves the stored day and the available
        // gift as they are.
        Store(c.day, 1, Utc(2027, 1, 5, 9));
        auto& daily = StartAt(Utc(2027, 1, 5, 10));
        ASSERT_EQ(daily.CurrentDay(), c.day);
        daily.OnGetReward();
        // The second call must find the gift closed: one payment is recorded and the balance rises
        // once.
        daily.OnGetReward();
        EXPECT_EQ(paid, std::vector<std::string>{"DAILY " + std::to_string(c.coins)});
        EXPECT_EQ(Currency::Instance()->Count(), 10 + c.coins);
        EXPECT_FALSE(daily.DailyAvailable());
        EXPECT_EQ(daily.CurrentDay(), c.indAfter);
        EXPECT_EQ(world.prefs().GetInt(DailyController::DAILY_IND_KEY), c.indAfter);
        EXPECT_EQ(world.prefs().GetInt(DailyController::DAILY_AVAILABLE_KEY), 0);
        GameObject::Destroy(&daily.gameObject());
        world.RunFrame(Seconds(0));
    }
}

TEST_F(DailyTest, AGameKeptOpenAcrossMidnightGetsTheNextDayFromThePollOnce) {
    DailyController::LocalOffset() = Zone(2);
    // 12:00 UTC is 14:00 local on the same date as the start, so Start itself grants nothing and
    // the new day can only come from the poll.
    Store(0, 0, Utc(2027, 1, 5, 12));
    // 23:59:50 local.
    auto& daily = StartAt(Utc(2027, 1, 5, 21, 59) + seconds(50));
    ASSERT_EQ(daily.CurrentDay(), 0);
    ASSERT_FALSE(daily.DailyAvailable());
    // It is now 23:59:59 local and the first poll is still a second away.
    world.Advance(9.0);
    EXPECT_FALSE(daily.DailyAvailable());
    world.Advance(2.0);  // the poll at 10 s sees 00:00 local: a new date
    EXPECT_EQ(daily.CurrentDay(), 1);
    EXPECT_TRUE(daily.DailyAvailable());
    // Seen on the new day: a restart later that day is not another new day.
    EXPECT_EQ(world.prefs().GetString(DailyController::DAILY_DAY_KEY), "2027-01-05T22:00:00Z");
    daily.OnGetReward();
    // One-minute frames keep the 26 hours down to 1560 steps.
    world.SetFrameStep(Seconds(60));
    world.Advance(Seconds(hours(26)));  // past the second midnight: the poll has ended
    EXPECT_EQ(daily.CurrentDay(), 1);
    EXPECT_FALSE(daily.DailyAvailable());
}

TEST_F(DailyTest, AClockPutBackDuringPlayGrantsNothingAndPausesStoreTheMoment) {
    DailyController::LocalOffset() = Zone(0);
    Store(2, 0, Utc(2027, 1, 5, 8));
    auto& daily = StartAt(Utc(2027, 1, 5, 9));
    // Two days before the date the poll noted at the start.
    world.clock().SetUtc(Utc(2027, 1, 3, 9));
    // Long enough for two polls, at 10 and 20 seconds.
    world.Advance(25.0);
    EXPECT_EQ(daily.CurrentDay(), 2);
    EXPECT_FALSE(daily.DailyAvailable());
    // Back to the real day: still the date the poll noted first, so nothing either.
    world.clock().SetUtc(Utc(2027, 1, 5, 10));
    world.Advance(25.0);
    EXPECT_EQ(daily.CurrentDay(), 2);
    // On return the stored moment must equal the present one, since resuming stores it again after
    // the pause did.
    world.engine().Background(Seconds(600));
    EXPECT_EQ(world.prefs().GetString(DailyController::DAILY_DAY_KEY), DailyController::FormatUtc(world.engine().UtcNow()));
}

TEST_F(DailyTest, StoredMomentsAreIsoUtcAndAnythingElseCountsAsNeverSeen) {
    EXPECT_EQ(DailyController::FormatUtc(Utc(2026, 12, 31, 22, 5) + seconds(9)), "2026-12-31T22:05:09Z");
    EXPECT_EQ(DailyController::ParseUtc("2026-12-31T22:05:09Z"), Utc(2026, 12, 31, 22, 5) + seconds(9));
    // The texts fail at different checks: a wrong length, a day that does not exist, hour 24, a
    // missing Z, no text at all, and a letter within the month.
    for (const char* bad : {"31.12.2026 22:05:09", "2026-02-30T10:00:00Z", "2026-12-31T24:00:00Z", "2026-12-31T22:05:09",
                            "", "2026-1a-31T22:05:09Z"})
        EXPECT_FALSE(DailyController::ParseUtc(bad).has_value()) << bad;

    // Were the text readable, ten hours and a new date would lead to day 4; day 0 shows that it
    // counted as never seen.
    world.prefs().SetInt(DailyController::DAILY_IND_KEY, 3);
    world.prefs().SetString(DailyController::DAILY_DAY_KEY, "12/31/2026 10:00:00 PM");
    auto& daily = StartAt(Utc(2027, 1, 1, 8));
    EXPECT_EQ(daily.CurrentDay(), 0);
    EXPECT_TRUE(daily.DailyAvailable());
    EXPECT_TRUE(world.log().Contains("unreadable last-seen moment"));
}

}  // namespace
