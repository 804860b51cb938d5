#pragma once
// The backend's one way of writing log lines: to the engine log at the plain level, with the UTC
// time (of Clock::Default()) in front: "<i>dd.MM.yyyy HH:mm:ss UTC</i> message". A FontSize other
// than 12 wraps the message in "<size=N>...</size>" (rich-text tags of the log viewer).
//
// Callers test IsEnabled before building costly log text. Safe from any thread; holds no lock.

#include "backend/record/BrivoValue.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

namespace Corvel {

class DebugLogger {
public:
    static constexpr int DEFAULT_FONT_SIZE = 12;

    static inline std::atomic<bool> IsEnabled{true};
    static inline std::atomic<int> FontSize{DEFAULT_FONT_SIZE};

    static void Log(std::string_view message);
    // Same output and level as Log (the engine's warning and error levels are not used).
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    // A null message is written as the empty text.
    static void Log(const char* message) { Log(message ? std::string_view(message) : std::string_view()); }
    static void LogWarning(const char* message) { LogWarning(message ? std::string_view(message) : std::string_view()); }
    static void LogError(const char* message) { LogError(message ? std::string_view(message) : std::string_view()); }

    static std::string ApplyStyle(std::string_view message);

    // A message as a log line shows it: its JSON text in the own form or the standard one, with the
    // values of the secret keys masked (SecretMask.h), cut after MAX_MESSAGE_TEXT_BYTES. A cut text
    // ends with " ... [N more values left out]", so that a huge message costs a few KB of log and
    // no copy of itself.
    static constexpr std::size_t MAX_MESSAGE_TEXT_BYTES = 4096;
    enum class JsonForm { Own, Standard };
    static std::string MessageText(const BrivoValue& message, JsonForm form);
};

}  // namespace Corvel
