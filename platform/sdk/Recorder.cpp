/*
 * Keeps one ordered list of calls behind a mutex and turns them into text that tests can compare.
 * Callers format each argument with the RecordedValue helpers and pass the finished strings to
 * Record; the readers then copy out of the shared list, whole or filtered. Returned vectors are
 * snapshots, so later Record or Clear calls do not change them.
 */
#include "platform/sdk/Recorder.h"

namespace Corvel::Sdk {

std::string RecordedCall::Text() const {
    std::string out = service + "." + method + "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        out += args[i];
    }
    return out + ")";
}

namespace RecordedValue {

std::string Int(std::int64_t value) { return std::to_string(value); }

std::string Bool(bool value) { return value ? "true" : "false"; }

// A missing value gives bare null while the string null gives "null" in quotes, so the two stay
// distinct. Quotes and backslashes gain a backslash: a"b becomes "a\"b". Other characters, line
// breaks included, pass through unchanged.
std::string Text(const std::optional<std::string>& value) {
    if (!value) return "null";
    std::string out = "\"";
    for (char c : *value) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string IntList(const std::vector<int>& values) {
    std::string out = "[";
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out += ", ";
        out += std::to_string(values[i]);
    }
    return out + "]";
}

}  // namespace RecordedValue

void Recorder::Record(std::string service, std::string method, std::vector<std::string> args) {
    std::lock_guard lock(mutex_);
    calls_.push_back(RecordedCall{std::move(service), std::move(method), std::move(args)});
}

std::vector<RecordedCall> Recorder::Calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<RecordedCall> Recorder::Calls(std::string_view service, std::string_view method) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedCall> out;
    for (const auto& call : calls_)
        if (call.service == service && (method.empty() || call.method == method)) out.push_back(call);
    return out;
}

std::vector<std::string> Recorder::Texts() const {
    std::vector<std::string> out;
    // Calls() takes and releases the lock itself. Holding mutex_ here as well would lock a
    // non-recursive mutex twice on one thread.
    for (const auto& call : Calls()) out.push_back(call.Text());
    return out;
}

std::vector<std::string> Recorder::Texts(std::string_view service, std::string_view method) const {
    std::vector<std::string> out;
    for (const auto& call : Calls(service, method)) out.push_back(call.Text());
    return out;
}

std::size_t Recorder::Count() const {
    std::lock_guard lock(mutex_);
    return calls_.size();
}

void Recorder::Clear() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

}  // namespace Corvel::Sdk
