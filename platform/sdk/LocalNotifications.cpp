/*
 * Provides the shared notification service and two implementations of it, one that writes to the
 * engine log and one that records calls in a Recorder. Both turn the fire time into text with
 * LocalTimeText, so a log line and a recorded call show the same time. Neither one delivers a
 * notification or runs the callbacks.
 */
#include "platform/sdk/LocalNotifications.h"

#include "platform/runtime/EngineLog.h"
#include "platform/runtime/SharedInstance.h"
#include "platform/sdk/Recorder.h"

#include <cstdio>

namespace Corvel::Sdk {

namespace {
SharedInstance<LocalNotifications>& SharedSlot() {
    static SharedInstance<LocalNotifications> slot(
        []() -> std::shared_ptr<LocalNotifications> { return std::make_shared<LoggingLocalNotifications>(); });
    return slot;
}
}  // namespace

std::shared_ptr<LocalNotifications> LocalNotifications::Shared() { return SharedSlot().Get(); }
void LocalNotifications::SetShared(std::shared_ptr<LocalNotifications> service) { SharedSlot().Set(std::move(service)); }

// The time point already counts local wall-clock time, so its fields are read off directly and no
// time zone is applied.
std::string LocalTimeText(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // Rounding down, not toward zero, keeps the time of day from going negative: one second before
    // the epoch becomes 1969-12-31 and 23:59:59.
    const auto day = floor<days>(time);
    const year_month_day date{day};
    // Fractions of a second are cut off, so 11:00:00.900 prints as 11:00:00.
    const hh_mm_ss clock{floor<seconds>(time - day)};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                  static_cast<int>(clock.seconds().count()));
    return text;
}

void LoggingLocalNotifications::Initialize() {
    initialized_ = true;
    EngineLog::Log("[Notifications] initialized");
}
void LoggingLocalNotifications::Schedule(const LocalNotification& n) {
    EngineLog::Log("[Notifications] scheduled " + LocalTimeText(n.fireTime) + " " + n.title + ": " + n.body);
}
void LoggingLocalNotifications::CancelAllPending() { EngineLog::Log("[Notifications] cancelled all pending"); }

// A null recorder is replaced by a new one, so the other methods can use recorder_ without a test.
RecordingLocalNotifications::RecordingLocalNotifications(std::shared_ptr<Recorder> recorder, std::string service)
    : recorder_(recorder ? std::move(recorder) : std::make_shared<Recorder>()), service_(std::move(service)) {}

void RecordingLocalNotifications::Initialize() {
    initialized_ = true;
    recorder_->Record(service_, "initialize");
}
void RecordingLocalNotifications::Schedule(const LocalNotification& n) {
    recorder_->Record(service_, "schedule",
                      {RecordedValue::Text(LocalTimeText(n.fireTime)), RecordedValue::Text(n.title),
                       RecordedValue::Text(n.body)});
}
void RecordingLocalNotifications::CancelAllPending() { recorder_->Record(service_, "cancelAllPending"); }
void RecordingLocalNotifications::ClearDelivered() { recorder_->Record(service_, "clearDelivered"); }

}  // namespace Corvel::Sdk
