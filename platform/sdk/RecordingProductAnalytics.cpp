#include "platform/sdk/RecordingProductAnalytics.h"

namespace Corvel::Sdk {

RecordingProductAnalytics::RecordingProductAnalytics(std::shared_ptr<Recorder> recorder, std::string service)
    : recorder_(recorder ? std::move(recorder) : std::make_shared<Recorder>()), service_(std::move(service)) {}

void RecordingProductAnalytics::SetUserPropertyInt(const std::string& name, int value) {
    Set(name, RecordedValue::Int(value));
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

std::vector<std::string> RecordingProductAnalytics::PropertyCalls() const {
    return recorder_->Texts(service_, SET_USER_PROPERTY);
}

}  // namespace Corvel::Sdk
