/*
 * Records analytics calls in the shared Recorder and keeps two local views beside it: the last
 * text of each property and the full events. The typed property setters format their value and
 * meet in Set, which updates both places. The local views have their own mutex, separate from the
 * one inside Recorder.
 */
#include "platform/sdk/RecordingProductAnalytics.h"

namespace Corvel::Sdk {

RecordingProductAnalytics::RecordingProductAnalytics(std::shared_ptr<Recorder> recorder, std::string service)
    : recorder_(recorder ? std::move(recorder) : std::make_shared<Recorder>()), service_(std::move(service)) {}

void RecordingProductAnalytics::Initialize(const std::string& apiKey, const std::optional<std::string>& userId) {
    recorder_->Record(service_, "init", {RecordedValue::Text(apiKey), RecordedValue::Text(userId)});
}

void RecordingProductAnalytics::SetTrackingSessionEvents(bool enabled) {
    recorder_->Record(service_, "trackSessionEvents", {RecordedValue::Bool(enabled)});
}

void RecordingProductAnalytics::SetLogging(bool enabled) {
    recorder_->Record(service_, "setLogging", {RecordedValue::Bool(enabled)});
}

void RecordingProductAnalytics::SetUserId(const std::string& userId) {
    recorder_->Record(service_, "setUserId", {RecordedValue::Text(userId)});
}

// The inner block releases mutex_ before the Recorder takes its own lock, so the two are never
// held together. The price is that events logged from several threads at once may stand in a
// different order in events_ and in the record.
void RecordingProductAnalytics::LogEvent(const std::string& name, const AnalyticsProperties& properties) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back(Event{name, properties});
    }
    recorder_->Record(service_, LOG_EVENT, {RecordedValue::Text(name), RecordedValue::Properties(properties)});
}

void RecordingProductAnalytics::SetUserPropertyInt(const std::string& name, int value) {
    Set(name, RecordedValue::Int(value));
}

// Widening to double is exact, but 0.1f is not the same number as the double 0.1, so the recorded
// text comes from the widened value.
void RecordingProductAnalytics::SetUserPropertyFloat(const std::string& name, float value) {
    Set(name, RecordedValue::Value(static_cast<double>(value)));
}

void RecordingProductAnalytics::SetUserPropertyDouble(const std::string& name, double value) {
    Set(name, RecordedValue::Value(value));
}

void RecordingProductAnalytics::SetUserPropertyBool(const std::string& name, bool value) {
    Set(name, RecordedValue::Bool(value));
}

void RecordingProductAnalytics::SetUserPropertyText(const std::string& name, const std::optional<std::string>& value) {
    Set(name, RecordedValue::Text(value));
}

void RecordingProductAnalytics::SetUserPropertyIntList(const std::string& name, const std::vector<int>& values) {
    Set(name, RecordedValue::IntList(values));
}

// Goes around Set: an addition is recorded under its own call name and leaves last_ alone. After
// setting 2 and adding 3, Property still answers with the text of 2, and PropertyCalls does not
// list the addition.
void RecordingProductAnalytics::AddUserPropertyDouble(const std::string& name, double value) {
    recorder_->Record(service_, "addUserProperty", {name, RecordedValue::Value(value)});
}

// The value is copied into last_ first and moved into the record second; swapping the steps would
// store a moved-from string. The name goes in unquoted, unlike an event name.
void RecordingProductAnalytics::Set(const std::string& name, std::string value) {
    {
        std::lock_guard lock(mutex_);
        last_[name] = value;
    }
    recorder_->Record(service_, SET_USER_PROPERTY, {name, std::move(value)});
}

std::optional<std::string> RecordingProductAnalytics::Property(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = last_.find(name);
    if (it == last_.end()) return std::nullopt;
    return it->second;
}

// Filters by service name, not by object, so two fakes sharing both a recorder and a name would
// see each other's calls.
std::vector<std::string> RecordingProductAnalytics::PropertyCalls() const {
    return recorder_->Texts(service_, SET_USER_PROPERTY);
}

std::vector<RecordingProductAnalytics::Event> RecordingProductAnalytics::Events() const {
    std::lock_guard lock(mutex_);
    return events_;
}

std::vector<std::string> RecordingProductAnalytics::EventNames() const {
    std::vector<std::string> out;
    for (const auto& event : Events()) out.push_back(event.name);
    return out;
}

}  // namespace Corvel::Sdk
