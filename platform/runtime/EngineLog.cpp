/*
 * Sends each log message to stderr, if echo is on, and then to every registered callback. The
 * callback map is never changed in place: adding or removing builds a new map and swaps the
 * pointer, so a writer can walk its snapshot without a lock. LogCapture uses this to collect lines
 * for later searching, from its construction to its destruction.
 */
#include "platform/runtime/EngineLog.h"

#include <atomic>
#include <iostream>
#include <map>
#include <memory>

namespace Corvel {

namespace {
struct LogState {
    std::mutex mutex;
    std::uint64_t nextId = 1;
    std::shared_ptr<const std::map<std::uint64_t, EngineLog::Callback>> callbacks =
        std::make_shared<std::map<std::uint64_t, EngineLog::Callback>>();
    std::atomic<bool> echo{true};
    // Separate from mutex, so slow output to stderr does not hold up callback registration.
    std::mutex echoMutex;
};
LogState& State() {
    static LogState* state = new LogState();  // never destroyed: workers may log during exit
    return *state;
}
}  // namespace

std::string_view LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Log: return "Log";
        case LogLevel::Warning: return "Warning";
        case LogLevel::Error: return "Error";
        case LogLevel::Exception: return "Exception";
        case LogLevel::Assert: return "Assert";
    }
    // Reached only by a value outside the enumerators.
    return "Log";
}

void EngineLog::Write(LogLevel level, std::string_view message) {
    auto& s = State();
    std::string line(message);
    if (s.echo) {
        std::lock_guard lock(s.echoMutex);
        std::cerr << "[" << LogLevelName(level) << "] " << line << "\n";
    }
    std::shared_ptr<const std::map<std::uint64_t, Callback>> callbacks;
    {
        std::lock_guard lock(s.mutex);
        callbacks = s.callbacks;
    }
    // Runs unlocked and in order of registration, so a callback may itself log, add or remove
    // callbacks. One removed meanwhile can still be called from this snapshot.
    for (auto& [id, cb] : *callbacks) cb(level, line);
}

std::uint64_t EngineLog::AddCallback(Callback cb) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto next = std::make_shared<std::map<std::uint64_t, Callback>>(*s.callbacks);
    auto id = s.nextId++;
    next->emplace(id, std::move(cb));
    s.callbacks = std::move(next);
    return id;
}

// An id that is not registered changes nothing; ids are not reused.
void EngineLog::RemoveCallback(std::uint64_t id) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    auto next = std::make_shared<std::map<std::uint64_t, Callback>>(*s.callbacks);
    next->erase(id);
    s.callbacks = std::move(next);
}

void EngineLog::SetEcho(bool echo) { State().echo = echo; }

LogCapture::LogCapture() {
    // Captures store_ and not this, because a Write with an older snapshot can still call it after
    // the destructor has removed it.
    id_ = EngineLog::AddCallback([store = store_](LogLevel level, const std::string& text) {
        std::lock_guard lock(store->mutex);
        store->lines.push_back({level, text});
    });
}

LogCapture::~LogCapture() { EngineLog::RemoveCallback(id_); }

std::vector<LogCapture::Line> LogCapture::Lines() const {
    std::lock_guard lock(store_->mutex);
    return store_->lines;
}

std::vector<std::string> LogCapture::Texts() const {
    std::vector<std::string> out;
    for (auto& l : Lines()) out.push_back(l.text);
    return out;
}

bool LogCapture::Contains(std::string_view fragment) const { return Count(fragment) > 0; }

// Counts lines, not occurrences: a line holding the fragment twice adds one. An empty fragment
// matches every line.
std::size_t LogCapture::Count(std::string_view fragment) const {
    std::size_t n = 0;
    for (auto& l : Lines())
        if (l.text.find(fragment) != std::string::npos) ++n;
    return n;
}

std::string LogCapture::All() const {
    std::string out;
    for (auto& l : Lines()) out += l.text + "\n";
    return out;
}

void LogCapture::Clear() {
    std::lock_guard lock(store_->mutex);
    store_->lines.clear();
}

}  // namespace Corvel
