#include "platform/sdk/RemoteConfig.h"

#include "platform/runtime/SharedInstance.h"
#include "platform/sdk/FileRemoteConfig.h"
#include "platform/sdk/Recorder.h"

namespace Corvel::Sdk {

namespace {

SharedInstance<RemoteConfig>& SharedSlot() {
    static SharedInstance<RemoteConfig> slot([]() -> std::shared_ptr<RemoteConfig> {
        return std::make_shared<FileRemoteConfig>();
    });
    return slot;
}

}  // namespace

std::string DependencyStatusName(DependencyStatus status) {
    switch (status) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

std::string RemoteMessage::Text() const {
    std::string out = "RemoteMessage(" + from + ", [";
    for (std::size_t i = 0; i < data.size(); ++i) {
        if (i) out += ", ";
        out += data[i].first + "=" + data[i].second;
    }
    return out + "])";
}

std::shared_ptr<RemoteConfig> RemoteConfig::Shared() { return SharedSlot().Get(); }

void RemoteConfig::SetShared(std::shared_ptr<RemoteConfig> service) { SharedSlot().Set(std::move(service)); }

namespace RemoteConfigText {

std::string Defaults(const std::map<std::string, std::string>& defaults) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, value] : defaults) {
        if (!first) out += ", ";
        first = false;
        out += key + ": " + RecordedValue::Text(value);
    }
    return out + "}";
}

std::string Parameters(const std::vector<EventParameter>& parameters) {
    std::string out = "[";
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        if (i) out += ", ";
        out += parameters[i].name + "=";
        std::visit(
            [&out](const auto& v) {
                using V = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<V, std::string>) out += RecordedValue::Text(v);
                else if constexpr (std::is_same_v<V, double>) out += std::to_string(v);
                else out += RecordedValue::Int(v);
            },
            parameters[i].value);
    }
    return out + "]";
}

}  // namespace RemoteConfigText

}  // namespace Corvel::Sdk
