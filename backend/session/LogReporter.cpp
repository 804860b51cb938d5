/*
 * Collects engine log lines in a bounded queue and posts them to a server in JSON portions. A
 * callback registered with the engine log feeds OnLogMessageReceived; SendAsync reads the identity
 * on the caller's thread and runs Upload on another. Each record has an absolute position, _first
 * plus its index, that stays the same when older records go, which lets Upload work while lines
 * arrive and are dropped. _mutex guards the queue and _first; it is free during network calls and
 * while the reporter itself logs, because such a line can come back into OnLogMessageReceived.
 */
#include "backend/session/LogReporter.h"

#include "backend/session/BrivoAuthCommunicator.h"
#include "backend/session/BrivoCommunicator.h"
#include "backend/transport/BrivoConfig.h"
#include "platform/engine/AppInfo.h"
#include "platform/net/HttpClient.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>

namespace Corvel {

namespace {

std::mutex& InstanceMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<LogReporter>& InstanceSlot() {
    static std::shared_ptr<LogReporter> instance;
    return instance;
}

// Set while the reporter writes its own line about dropped records, so that line does not drop more.
thread_local bool tReporting = false;

std::int64_t NowUnixMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void AppendUnit(std::string& out, std::uint32_t unit) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned>(unit));
    out += buffer;
}

// The next code point of UTF-8 text at `i` (advanced); 0xFFFD for a byte that starts no valid sequence.
std::uint32_t NextCodePoint(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    // Continuation bytes and 0xC0 or 0xC1, which could only begin overlong forms, get length 0. A
    // sequence cut off by the end of the text is refused below as well.
    std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
    if (length == 0 || i + length > text.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload bits: for C3 A9, length 2 gives the mask 0x1F, 0xC3
    // leaves 3, and (3 << 6) | 0x29 is 0xE9.
    std::uint32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            // Only one byte is skipped, so a valid character right after a broken sequence isn't
            // lost.
            ++i;
            return 0xFFFD;
        }
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // Two-byte forms need no test here, as a lead from 0xC2 up already gives at least 0x80.
    // Surrogates are refused because Escape would otherwise write them as unpaired halves.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += length;
    return code;
}

bool IsLoopbackHost(std::string_view host) {
    return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host.starts_with("127.");
}

// The host of an absolute http URL ("" when it has none).
std::string_view HttpHost(std::string_view url) {
    std::string_view rest = url.substr(std::string_view("http://").size());
    rest = rest.substr(0, rest.find_first_of("/?#"));
    if (auto at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    if (rest.starts_with("[")) return rest.substr(0, rest.find(']') + 1);
    return rest.substr(0, rest.find(':'));
}

long long DecimalOrZero(const std::optional<std::string>& text) {
    long long value = 0;
    if (!text) return 0;
    // The whole text must be a number that fits: "12a", "" and an overflowing value each give 0.
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
    return error == std::errc() && end == text->data() + text->size() ? value : 0;
}

// The communicator's connection id as a number and the logged-in user, 0 each when unknown.
void ReadIdentity(long long& connectionID, int& userID) {
    connectionID = 0;
    userID = 0;
    if (!Brivo::BrivoCommunicator::InstanceInitialized()) return;
    auto communicator = Brivo::BrivoCommunicator::Instance();
    connectionID = DecimalOrZero(communicator->ConnectionId());
    if (communicator->Auth()) userID = communicator->Auth()->UserID();
}

}  // namespace

LogReporter::LogReporter(Private) {}

LogReporter::~LogReporter() {
    if (_callback) EngineLog::RemoveCallback(_callback);
}

void LogReporter::InitInstance() {
    std::lock_guard lock(InstanceMutex());
    auto& slot = InstanceSlot();
    if (slot) return;
    slot = std::make_shared<LogReporter>(Private{});
    // The callback holds a weak pointer, so the engine log doesn't keep the reporter alive, and a
    // line arriving after its destruction is ignored.
    std::weak_ptr<LogReporter> weak = slot;
    slot->_callback = EngineLog::AddCallback([weak](LogLevel level, const std::string& message) {
        if (auto self = weak.lock()) self->OnLogMessageReceived(message, "", level);
    });
}

std::shared_ptr<LogReporter> LogReporter::Instance() {
    std::lock_guard lock(InstanceMutex());
    return InstanceSlot();
}

void LogReporter::DestroyInstance() {
    std::shared_ptr<LogReporter> old;
    {
        std::lock_guard lock(InstanceMutex());
        old = std::move(InstanceSlot());
    }
    // Taken out under the lock but unregistered outside it. Zeroing _callback keeps the destructor
    // from removing it a second time; an upload in progress may still hold the object.
    if (old && old->_callback) {
        EngineLog::RemoveCallback(old->_callback);
        old->_callback = 0;
    }
}

void LogReporter::OnLogMessageReceived(const std::string& condition, const std::string& stackTrace, LogLevel type) {
    std::size_t dropped = 0;
    {
        std::lock_guard lock(_mutex);
        _log.push_back({NowUnixMs(), std::string(LogLevelName(type)), condition, stackTrace});
        if (_log.size() > MAX_RECORDS && !tReporting) {
            // A tenth at once, so the line below does not start a drop of its own.
            dropped = _log.size() - MAX_RECORDS + MAX_RECORDS / 10;
            // At 20,001 records this drops 1 + 2,000 = 2,001 and leaves 18,000; raising _first by
            // the same amount keeps the positions of the rest unchanged.
            _log.erase(_log.begin(), _log.begin() + static_cast<std::ptrdiff_t>(dropped));
            _first += dropped;
        }
    }
    if (dropped) {
        // The queue lock has been released by now: the warning can re-enter this method on the
        // same thread, and the mutex isn't recursive.
        tReporting = true;
        EngineLog::Warning("[LogReporter] Log full, dropped the " + std::to_string(dropped) + " oldest records");
        tReporting = false;
    }
}

std::size_t LogReporter::Count() const {
    std::lock_guard lock(_mutex);
    return _log.size();
}

std::uint64_t LogReporter::End() const {
    std::lock_guard lock(_mutex);
    // Dropping or forgetting records moves _first up by as much as the size shrinks, so this value
    // never goes down.
    return _first + _log.size();
}

std::future<bool> LogReporter::SendAsync() {
    auto instance = Instance();
    if (!instance) {
        EngineLog::Warning("[LogReporter] Instance not initialized");
        std::promise<bool> done;
        done.set_value(false);
        return done.get_future();
    }
    return instance->DoSendAsync(Brivo::BrivoConfig::ClientKey(), Brivo::BrivoConfig::LogReporterUrl().value_or(""));
}

std::future<bool> LogReporter::DoSendAsync(std::string apiKey, std::string url) {
    std::promise<bool> refused;
    refused.set_value(false);
    if (apiKey.empty() || url.empty()) {
        EngineLog::Warning("[LogReporter] Invalid apiKey or url");
        return refused.get_future();
    }
    if (url.starts_with("http://") && !IsLoopbackHost(HttpHost(url))) {
        EngineLog::Warning("[LogReporter] The client key is not sent over plain http to " +
                           std::string(HttpHost(url)));
        return refused.get_future();
    }
    // Who is logged in is read here, on the caller's thread, where the communicator lives.
    long long connectionID;
    int userID;
    ReadIdentity(connectionID, userID);
    // The captured shared pointer keeps the reporter alive through DestroyInstance until the
    // upload ends. A future from std::async waits in its destructor, so a caller who discards it
    // blocks until then.
    return std::async(std::launch::async, [self = shared_from_this(), apiKey = std::move(apiKey),
                                           url = std::move(url), connectionID, userID] {
        return self->Upload(apiKey, url, connectionID, userID);
    });
}

bool LogReporter::Upload(const std::string& apiKey, const std::string& url, long long connectionID, int userID) {
    const HttpClient client;
    HttpOptions options;
    options.followRedirects = false;
    int status = 0;
    bool failed = false;
    std::uint64_t sentEnd;
    {
        std::lock_guard lock(_mutex);
        sentEnd = _first;
    }
    // The end is read anew before every portion, so records that arrive meanwhile go out too.
    while (sentEnd < End()) {
        std::uint64_t end = sentEnd;
        std::string body = Portion(sentEnd, end, connectionID, userID);
        if (end == sentEnd) break;
        HttpResponse response = client.PostJson(url, std::move(body), apiKey, options);
        status = response.status;
        if (!response.IsSuccess()) {
            failed = true;
            break;
        }
        sentEnd = end;
    }
    // `status` is that of the last POST and stays 0 when there was nothing to send. This line can
    // itself be recorded; it then lies past sentEnd, so the clearing below leaves it for the next
    // upload.
    EngineLog::Log("[LogReporter] - Send result code = " + std::to_string(status) + " " + HttpStatusName(status));
    // Returning before the erase keeps portions already accepted as well, so the next upload sends
    // them again.
    if (failed) return false;
    std::lock_guard lock(_mutex);
    // Only what was sent is forgotten (what was dropped meanwhile is gone already).
    if (sentEnd > _first) {
        // If the upload began at position 0 and sent up to 5,000 while 2,001 records were dropped,
        // _first is 2,001 and 2,999 records go.
        const auto count = static_cast<std::ptrdiff_t>(std::min<std::uint64_t>(sentEnd - _first, _log.size()));
        _log.erase(_log.begin(), _log.begin() + count);
        _first += static_cast<std::uint64_t>(count);
    }
    return true;
}

std::string LogReporter::GetPortionContent(std::int32_t startIndex) {
    std::uint64_t from;
    {
        std::lock_guard lock(_mutex);
        // A negative index counts as 0; one past the newest record gives a body with an empty
        // list.
        from = _first + static_cast<std::uint64_t>(std::max(startIndex, 0));
    }
    long long connectionID;
    int userID;
    ReadIdentity(connectionID, userID);
    std::uint64_t end = from;
    return Portion(from, end, connectionID, userID);
}

std::string LogReporter::Portion(std::uint64_t from, std::uint64_t& end, long long connectionID, int userID) {
    std::string body = "{\"connectionID\":" + std::to_string(connectionID) + ",\"userID\":" + std::to_string(userID) +
                       ",\"version\":\"" + Escape(AppInfo::Version()) + "\",\"platform\":\"" +
                       Escape(AppInfo::PlatformName()) + "\",\"list\":[";
    std::lock_guard lock(_mutex);
    // Records dropped since `from` was taken are skipped.
    std::uint64_t at = std::max(from, _first);
    const std::uint64_t last = std::min<std::uint64_t>(at + PORTION_SIZE, _first + _log.size());
    for (; at < last; ++at) {
        const LogRecord& record = _log[at - _first];
        // Only before the first record does the body end in "["; after one it ends in "}", so
        // commas go between records.
        if (body.back() != '[') body += ',';
        body += "{\"time\":" + std::to_string(record._time) + ",\"level\":\"" + Escape(record._type) +
                "\",\"msg\":\"" + Escape(record._message) + "\",\"stack\":\"" + Escape(record._stackTrace) + "\"}";
    }
    end = at;
    return body + "]}";
}

std::string LogReporter::Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 32 && c <= 126) {
            if (c == '"') out += "\\\"";
            else if (c == '\\') out += "\\\\";
            else out += static_cast<char>(c);
            ++i;
            continue;
        }
        switch (c) {
            case '\b': out += "\\b"; ++i; continue;
            case '\t': out += "\\t"; ++i; continue;
            case '\n': out += "\\n"; ++i; continue;
            case '\f': out += "\\f"; ++i; continue;
            case '\r': out += "\\r"; ++i; continue;
            default: break;
        }
        if (c < 0x80) {  // the other control characters, NUL, bell and vertical tab included
            AppendUnit(out, c);
            ++i;
            continue;
        }
        const std::uint32_t code = NextCodePoint(text, i);
        if (code >= 0x10000) {
            AppendUnit(out, 0xD800 + ((code - 0x10000) >> 10));
            AppendUnit(out, 0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            AppendUnit(out, code);
        }
    }
    return out;
}

}  // namespace Corvel
