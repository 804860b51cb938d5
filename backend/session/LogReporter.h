#pragma once
// LogReporter: keeps every line written to the engine log, from any thread, and on request
// uploads them to the log endpoint as JSON, in portions of PORTION_SIZE records per POST,
// authorised with the client key as a bearer token.
//
// - One instance per process: InitInstance makes it (later calls do nothing) and registers it
//   with the engine log; DestroyInstance unregisters it.
// - SendAsync uploads with BrivoConfig::ClientKey and BrivoConfig::LogReporterUrl. A portion
//   answered outside 200-299 (or not answered) stops the upload and keeps every record; after a
//   fully successful upload the records that were sent are forgotten, and those that arrived
//   meanwhile stay for the next upload.
// - The client key goes only in the Authorization header, never follows a redirect (a 3xx
//   answer fails the upload) and is never sent over plain http to a host that is not loopback.
// - At most MAX_RECORDS are kept between uploads: past that the oldest are dropped, with one log
//   line saying how many.
// - Every body is valid JSON whatever the log text holds (Escape).

#include "platform/runtime/EngineLog.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace Corvel {

class LogReporter : public std::enable_shared_from_this<LogReporter> {
public:
    struct LogRecord {
        std::int64_t _time = 0;  // Unix milliseconds, UTC
        std::string _type;
        std::string _message;
        std::string _stackTrace;
    };

    static constexpr std::int32_t PORTION_SIZE = 200;
    static constexpr std::size_t MAX_RECORDS = 20000;

    static void InitInstance();
    static std::shared_ptr<LogReporter> Instance();
    static void DestroyInstance();

    // False without an instance ("[LogReporter] Instance not initialized").
    static std::future<bool> SendAsync();
    std::future<bool> DoSendAsync(std::string apiKey, std::string url);

    // The JSON body of the records from startIndex (at most PORTION_SIZE); startIndex counts
    // from the oldest record kept.
    std::string GetPortionContent(std::int32_t startIndex);
    void OnLogMessageReceived(const std::string& condition, const std::string& stackTrace, LogLevel type);
    std::size_t Count() const;

    // JSON string escaping: the short escapes \b \t \n \f \r \" \\, every other character below
    // 32 or above 126 as \u and four lower-case hexadecimal digits of its UTF-16 code units
    // (a byte that is no UTF-8 becomes \ufffd).
    static std::string Escape(std::string_view text);

    ~LogReporter();

private:
    struct Private {};

public:
    explicit LogReporter(Private);

private:
    bool Upload(const std::string& apiKey, const std::string& url, long long connectionID, int userID);
    // The body of up to PORTION_SIZE records from the absolute position `from`; `end` gets the
    // absolute position after the last record written.
    std::string Portion(std::uint64_t from, std::uint64_t& end, long long connectionID, int userID);
    std::uint64_t End() const;

    mutable std::mutex _mutex;
    std::deque<LogRecord> _log;
    std::uint64_t _first = 0;  // absolute position of _log.front()
    std::uint64_t _callback = 0;
};

}  // namespace Corvel
