#pragma once
// NotificationSchedule: the reminders of one rebuild, as a pure function of its inputs, so that
// counts, fire times and texts can be checked without a notification service.
//
// Times are local wall-clock times (a system_clock time_point read as local time).

#include <array>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace NotificationSchedule {

using TimePoint = std::chrono::system_clock::time_point;

constexpr int DAY_TEXTS_COUNT = 10;
constexpr const char* TITLE_KEY = "NOTIFICATION_TITLE";
constexpr const char* DAY_KEY_FORMAT = "NOTIFICATION_DAY_{0}";
constexpr const char* LEVEL_MARK = "XXX";

// The fire offsets of each A/B table, in hours (minutes in test mode).
const std::vector<int>& Hours(int table);
// The table of an "abNewPush" value: min(v, 2), negatives use table 0.
int TableFor(int abNewPush);

struct Inputs {
    int abNewPush = 0;
    bool sortEnabled = false;  // "notificationsSort"
    bool testMode = false;
    TimePoint now;
    TimePoint sessionStart;
    int visualLevel = 0;  // 0-based; the texts name visualLevel + 1
    int textStart = 0;    // r: 0 .. table count - 2
    std::array<int, 3> dayOneTexts{1, 2, 3};  // the first three of the shuffled 1..10
    std::function<std::string(const std::string& key)> localise;
};

struct Notification {
    TimePoint fireTime;
    std::string title;
    std::string body;
};

// "NOTIFICATION_DAY_<k>"'s text with every "XXX" replaced by level.
std::string Body(const Inputs& in, int textNumber);
// The notifications to schedule, in order (empty bodies left out).
std::vector<Notification> Build(const Inputs& in);
// A cyclic shuffle: every element leaves its place. `next(lo, hi)` draws from lo..hi inclusive.
void Shuffle(std::vector<int>& values, const std::function<int(int lo, int hi)>& next);

}  // namespace NotificationSchedule
