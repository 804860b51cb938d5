#pragma once
// Recorder: the one record of calls made into the SDK stand-ins. Every recording fake writes each
// call it receives here, so a test can check the order of calls across services
// ("productAnalytics.setUserProperty(avatarID, 3)" before "ads.showRewarded()").
//
// Arguments are kept as text in one fixed form (RecordedValue below): ints in decimal, booleans as
// true/false, texts in double quotes with \" and \\ escaped, a missing text as null, lists of ints
// as [1, 2, 3]. Safe from any thread (some SDK answers come on worker threads); calls are kept in
// the order Record was entered.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel::Sdk {

struct RecordedCall {
    std::string service;
    std::string method;
    std::vector<std::string> args;

    // "service.method(arg1, arg2)".
    std::string Text() const;
    bool operator==(const RecordedCall&) const = default;
};

// The text forms of recorded arguments.
namespace RecordedValue {
std::string Int(std::int64_t value);
std::string Bool(bool value);
std::string Text(const std::optional<std::string>& value);
std::string IntList(const std::vector<int>& values);
}  // namespace RecordedValue

class Recorder {
public:
    void Record(std::string service, std::string method, std::vector<std::string> args = {});

    std::vector<RecordedCall> Calls() const;
    // The calls of one service (and of one of its methods when `method` is not empty), in order.
    std::vector<RecordedCall> Calls(std::string_view service, std::string_view method = {}) const;
    // Text() of every call / of one service's calls.
    std::vector<std::string> Texts() const;
    std::vector<std::string> Texts(std::string_view service, std::string_view method = {}) const;
    std::size_t Count() const;
    void Clear();

private:
    mutable std::mutex mutex_;
    std::vector<RecordedCall> calls_;
};

}  // namespace Corvel::Sdk
