// The localised string tables: the INI reader through the locale table, and every lookup the
// game makes on one.

#include "fuzz/FuzzGuard.h"
#include "game/app/IniReader.h"
#include "game/app/LocaleManager.h"
#include "platform/runtime/EngineLog.h"

#include <cstdint>
#include <span>
#include <string>

using namespace Corvel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EngineLog::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Copied before the guard starts, so these bytes are not charged to the memory limit and a
    // second, repeated run reads the same text.
    const std::string text(reinterpret_cast<const char*>(data), size);
    Fuzz::Guarded("IniReader", std::span(data, size), [&](Fuzz::FuzzGuard&) {
        Utils::IniReader reader(text);
        for (const auto& section : reader.GetSections())
            for (const auto& key : reader.GetKeys(section)) (void)reader.GetValue(key, section, "-");
        // Parses the same text again while the reader is still alive, so both count towards the
        // peak.
        Utils::LocaleManager::SetLocaleData(text);
        for (const auto& key : reader.GetKeys("")) {
            (void)Utils::LocaleManager::GetString(key);
            (void)Utils::LocaleManager::FormatString(key, {"a", "1"});
            (void)Utils::LocaleManager::GetInt(key, 0);
            (void)Utils::LocaleManager::GetFloat(key, 0.0f);
        }
        // The table is static and would outlive the call; clearing it inside lets a repeated run
        // start without the previous one's strings.
        Utils::LocaleManager::Clear();
    });
    return 0;
}
