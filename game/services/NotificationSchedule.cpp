/*
 * Works out which reminders fire, when and with which text, without reading a clock or drawing
 * random numbers itself. Build walks the table picked by TableFor and Hours, makes each text with
 * Body and leaves out empty ones. The caller draws textStart and, by way of Shuffle, dayOneTexts
 * beforehand.
 */
#include "game/services/NotificationSchedule.h"

#include <algorithm>

namespace NotificationSchedule {

namespace {

// The end is included: 168 to 696 by 24 gives 23 entries, which with a head of 8 makes 31.
std::vector<int> WithSteps(std::vector<int> head, int from, int to, int step) {
    for (int h = from; h <= to; h += step) head.push_back(h);
    return head;
}

// A day starts at local midnight of the wall-clock time.
TimePoint StartOfDay(TimePoint t) { return std::chrono::floor<std::chrono::days>(t); }

}  // namespace

const std::vector<int>& Hours(int table) {
    static const std::vector<int> tables[3] = {
        {24, 48, 96, 168, 240, 336, 432, 552, 720, 960},
        WithSteps({2, 5, 29, 53, 77, 101, 125, 149}, 168, 696, 24),
        WithSteps({2, 5, 8, 27, 29, 53, 56, 77, 101, 125, 149, 172, 196, 220, 244, 268, 292, 316}, 336, 696, 24),
    };
    return tables[std::clamp(table, 0, 2)];
}

int TableFor(int abNewPush) { return std::clamp(abNewPush, 0, 2); }

std::string Body(const Inputs& in, int textNumber) {
    std::string key = DAY_KEY_FORMAT;
    key.replace(key.find("{0}"), 3, std::to_string(textNumber));
    std::string body = in.localise ? in.localise(key) : "";
    const std::string level = std::to_string(in.visualLevel + 1);
    // The search resumes behind the inserted number, so replaced text is not scanned again.
    for (auto at = body.find(LEVEL_MARK); at != std::string::npos; at = body.find(LEVEL_MARK, at + level.size()))
        body.replace(at, 3, level);
    return body;
}

std::vector<Notification> Build(const Inputs& in) {
    using namespace std::chrono;
    std::vector<Notification> out;
    const std::string title = in.localise ? in.localise(TITLE_KEY) : "";
    auto add = [&](TimePoint at, std::string body) {
        if (!body.empty()) out.push_back({at, title, std::move(body)});
    };
    // These come ahead of the table's entries, so the list is not sorted by fire time.
    if (in.abNewPush == 3 && in.sortEnabled) {
        const TimePoint tomorrow = StartOfDay(in.now) + days(1);
        const TimePoint times[3] = {tomorrow + hours(11), tomorrow + hours(19),
                                    floor<minutes>(in.sessionStart) + days(1)};
        for (int i = 0; i < 3; ++i)
            if (times[i] > in.now) add(times[i], Body(in, in.dayOneTexts[i]));
    }
    const auto& table = Hours(TableFor(in.abNewPush));
    for (std::size_t i = 0; i < table.size(); ++i) {
        // Wraps through 1..10: a textStart of 8 gives texts 9, 10, 1, 2.
        const int k = static_cast<int>((in.textStart + i) % DAY_TEXTS_COUNT) + 1;
        const TimePoint at = in.testMode ? in.now + minutes(table[i]) : in.now + hours(table[i]);
        add(at, Body(in, k));
    }
    return out;
}

void Shuffle(std::vector<int>& values, const std::function<int(int lo, int hi)>& next) {
    const int n = static_cast<int>(values.size());
    // Each swap partner lies strictly later, which is what makes the result one cycle. {1,2,3}
    // with draws 2 and 2 becomes {3,2,1}, then {3,1,2}. Fewer than two values draw nothing.
    for (int i = 0; i + 1 < n; ++i) std::swap(values[i], values[next(i + 1, n - 1)]);
}

}  // namespace NotificationSchedule
