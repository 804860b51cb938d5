/*
 * Checks the schedule against a fixed time and a made-up string table, so that counts, fire times
 * and texts can be compared exactly. Base() supplies complete inputs and each test changes just
 * the fields it is about. The made-up texts carry their own key, which lets a test read from a
 * body which text number was chosen.
 */
#include "game/services/NotificationSchedule.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace std::chrono;
using NotificationSchedule::Inputs;

// 2027-03-10 14:20:45 local.
const NotificationSchedule::TimePoint kNow = sys_days(year{2027} / 3 / 10) + hours(14) + minutes(20) + seconds(45);

// visualLevel 6 must appear as level 7, and the mark stands twice in each text so that replacing
// only the first would be noticed. The session starts at 14:15:45, five minutes before now.
Inputs Base() {
    Inputs in;
    in.now = kNow;
    in.sessionStart = kNow - minutes(5);
    in.visualLevel = 6;
    in.localise = [](const std::string& key) {
        if (key == NotificationSchedule::TITLE_KEY) return std::string("Come back");
        return key + " level XXX, XXX!";
    };
    return in;
}

TEST(NotificationSchedule, CountsOffsetsAndTextsOfEachVariant) {
    // firstText follows from textStart modulo 10, plus 1: 29 gives 10 and 32 gives 3. With sort
    // on, value 3 puts three reminders before the 34 of table 2, making 37; the first is at 11:00
    // the next day, 20 h 39 min 15 s after 14:20:45, while the last is still the table's 696 h.
    struct Case {
        const char* name;
        int abNewPush;
        bool sort, testMode;
        int textStart;
        std::size_t count;
        system_clock::duration first, last;  // fire time - now of the first and last notification
        int firstText;                       // the first notification's text number
    } cases[] = {
        {"table 0", 0, false, false, 0, 10, hours(24), hours(960), 1},
        {"negative uses table 0", -4, false, false, 3, 10, hours(24), hours(960), 4},
        {"table 1", 1, false, false, 29, 31, hours(2), hours(696), 10},
        {"table 2", 2, false, false, 32, 34, hours(2), hours(696), 3},
        {"3 uses table 2", 3, false, false, 0, 34, hours(2), hours(696), 1},
        {"test mode counts minutes", 1, false, true, 0, 31, minutes(2), minutes(696), 1},
        {"3 with sort adds the next-day three", 3, true, false, 0, 37, hours(20) + minutes(39) + seconds(15),
         hours(696), 1},
        {"sort alone adds nothing", 2, true, false, 0, 34, hours(2), hours(696), 1},
    };
    for (const auto& c : cases) {
        Inputs in = Base();
        in.abNewPush = c.abNewPush;
        in.sortEnabled = c.sort;
        in.testMode = c.testMode;
        in.textStart = c.textStart;
        const auto list = NotificationSchedule::Build(in);
        // An assertion that stops the test, because front() and back() below need a list that is
        // not empty.
        ASSERT_EQ(list.size(), c.count) << c.name;
        EXPECT_EQ(list.front().fireTime - kNow, c.first) << c.name;
        EXPECT_EQ(list.back().fireTime - kNow, c.last) << c.name;
        EXPECT_EQ(list.front().body, "NOTIFICATION_DAY_" + std::to_string(c.firstText) + " level 7, 7!") << c.name;
        EXPECT_EQ(list.front().title, "Come back") << c.name;
    }
}

TEST(NotificationSchedule, TextsCycleThroughTheTen) {
    Inputs in = Base();
    in.abNewPush = 1;
    in.textStart = 8;
    const auto list = NotificationSchedule::Build(in);
    // The space after each number keeps "_1 " from matching text 10.
    const char* expected[] = {"_9 ", "_10 ", "_1 ", "_2 "};
    for (int i = 0; i < 4; ++i) EXPECT_NE(list[i].body.find(expected[i]), std::string::npos) << list[i].body;
}

TEST(NotificationSchedule, TheNextDayRemindersAndOnlyThoseInTheFuture) {
    Inputs in = Base();
    in.abNewPush = 3;
    in.sortEnabled = true;
    in.dayOneTexts = {4, 9, 2};
    auto list = NotificationSchedule::Build(in);
    const auto tomorrow = sys_days(year{2027} / 3 / 11);
    EXPECT_EQ(list[0].fireTime, tomorrow + hours(11));
    EXPECT_EQ(list[1].fireTime, tomorrow + hours(19));
    // 14:15:45 loses its seconds before the day is added.
    EXPECT_EQ(list[2].fireTime, tomorrow + hours(14) + minutes(15));  // the start, to the minute, plus a day
    EXPECT_EQ(list[0].body, "NOTIFICATION_DAY_4 level 7, 7!");
    EXPECT_EQ(list[1].body, "NOTIFICATION_DAY_9 level 7, 7!");
    EXPECT_EQ(list[2].body, "NOTIFICATION_DAY_2 level 7, 7!");
    // A session started more than a day ago: its reminder is in the past and left out.
    in.sessionStart = kNow - hours(30);
    // The start is now 08:20:45 on the 9th, so its reminder would fall at 08:20 on the 10th,
    // before now. Two next-day reminders and the 34 of the table remain.
    EXPECT_EQ(NotificationSchedule::Build(in).size(), 36u);
}

TEST(NotificationSchedule, MissingTextsAreLeftOut) {
    Inputs in = Base();
    // The title comes back empty too, which does not drop a notification; only an empty body does.
    in.localise = [](const std::string& key) { return key == "NOTIFICATION_DAY_3" ? std::string("only") : std::string(); };
    const auto list = NotificationSchedule::Build(in);
    ASSERT_EQ(list.size(), 1u);
    // Text 3 belongs to the third entry of table 0, and skipped texts do not move it forward.
    EXPECT_EQ(list[0].fireTime - kNow, hours(96));
}

TEST(NotificationSchedule, ShuffleMovesEveryElement) {
    std::vector<int> values{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    int step = 0;
    // The draws vary with step yet stay within lo..hi, as Shuffle requires.
    NotificationSchedule::Shuffle(values, [&](int lo, int hi) { return lo + (step++ % (hi - lo + 1)); });
    for (int i = 0; i < 10; ++i) EXPECT_NE(values[i], i + 1) << i;
    // Ten distinct values left means that none was lost or doubled.
    EXPECT_EQ(std::set<int>(values.begin(), values.end()).size(), 10u);
}

}  // namespace
