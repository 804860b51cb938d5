#pragma once
// The engine log: every line of the program goes here. Write and the callbacks are safe from any
// thread; a callback runs on the writing thread, outside the log's lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel {

enum class LogLevel { Log, Warning, Error, Exception, Assert };

std::string_view LogLevelName(LogLevel level);

class EngineLog {
public:
    using Callback = std::function<void(LogLevel, const std::string&)>;

    static void Write(LogLevel level, std::string_view message);
    static void Log(std::string_view m) { Write(LogLevel::Log, m); }
    static void Warning(std::string_view m) { Write(LogLevel::Warning, m); }
    static void Error(std::string_view m) { Write(LogLevel::Error, m); }
    static void Exception(std::string_view m) { Write(LogLevel::Exception, m); }

    // Registers a per-line callback; returns an id for RemoveCallback.
    static std::uint64_t AddCallback(Callback cb);
    static void RemoveCallback(std::uint64_t id);

    // Whether lines also go to standard error (on by default; tests may turn it off).
    static void SetEcho(bool echo);
};

// Records every log line while alive (for tests).
class LogCapture {
public:
    struct Line {
        LogLevel level;
        std::string text;
    };
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<Line> Lines() const;
    std::vector<std::string> Texts() const;
    // True when some line contains `fragment`.
    bool Contains(std::string_view fragment) const;
    std::size_t Count(std::string_view fragment) const;
    std::string All() const;
    void Clear();

private:
    // Shared with the callback: a thread that took the callback list just before this capture
    // was destroyed may still deliver a line into it.
    struct Store {
        std::mutex mutex;
        std::vector<Line> lines;
    };
    std::shared_ptr<Store> store_ = std::make_shared<Store>();
    std::uint64_t id_;
};

}  // namespace Corvel
