#include "backend/record/DebugLogger.h"

#include "platform/runtime/EngineLog.h"
#include "platform/runtime/Clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace Corvel {

namespace {
std::string UtcStamp() {
    auto now = Clock::Default()->UtcNow();
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::floor<std::chrono::seconds>(now));
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02d.%02d.%04d %02d:%02d:%02d", tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

void Write(std::string_view message) {
    if (!DebugLogger::IsEnabled) return;
    EngineLog::Write(LogLevel::Log, DebugLogger::ApplyStyle(message));
}
}  // namespace

std::string DebugLogger::ApplyStyle(std::string_view message) {
    std::string text(message);
    int size = FontSize;
    if (size != DEFAULT_FONT_SIZE) text = "<size=" + std::to_string(size) + ">" + text + "</size>";
    return "<i>" + UtcStamp() + " UTC</i> " + text;
}

void DebugLogger::Log(std::string_view message) { Write(message); }
void DebugLogger::LogWarning(std::string_view message) { Write(message); }
void DebugLogger::LogError(std::string_view message) { Write(message); }

}  // namespace Corvel
