// The preference file as found on the device: what it reads back writes out and reads again
// as the same values, so a damaged file never turns into different stored values.

#include "fuzz/FuzzGuard.h"
#include "platform/engine/FilePreferences.h"
#include "platform/runtime/EngineLog.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <span>
#include <string>

using namespace Corvel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EngineLog::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    Fuzz::Guarded("FilePreferences::Parse", std::span(data, size), [&](Fuzz::FuzzGuard&) {
        std::map<std::string, FilePreferences::Value> values;
        std::string error;
        if (!FilePreferences::Parse(text, values, error)) return;
        const std::string saved = FilePreferences::Serialize(values);
        std::map<std::string, FilePreferences::Value> reread;
        if (!FilePreferences::Parse(saved, reread, error)) __builtin_trap();
        if (FilePreferences::Serialize(reread) != saved) __builtin_trap();
    });
    return 0;
}
