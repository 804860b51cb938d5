/*
 * Chooses a string table when the component wakes and passes its text to LocaleManager. The
 * language name becomes a code, ReadTable looks that code up, and the fallback code is tried when
 * nothing is found.
 */
#include "game/app/StringsLoader.h"

#include "game/app/LocaleManager.h"
#include "platform/engine/BuiltinFiles.h"
#include "platform/engine/Device.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Resources.h"
#include "platform/runtime/EngineLog.h"

#include <utility>

// Matches the exact name: "German" gives "de", while "german" or an unlisted language gives
// FALLBACK_CODE.
std::string StringsLoader::LanguageCode(const std::string& language) {
    static const std::pair<const char*, const char*> codes[] = {
        {"French", "fr"},  {"German", "de"},  {"Italian", "it"},           {"Portuguese", "pt"},
        {"Russian", "ru"}, {"Spanish", "es"}, {"ChineseSimplified", "chs"}, {"ChineseTraditional", "cht"},
    };
    for (const auto& [name, code] : codes)
        if (language == name) return code;
    return FALLBACK_CODE;
}

// A loaded resource wins over the builtin file of the same name; nullopt means that neither source
// supplied a table.
std::optional<std::string> StringsLoader::ReadTable(const std::string& code) {
    const std::string name = code + TABLE_SUFFIX;
    if (auto* engine = Corvel::Engine::CurrentOrNull())
        if (auto resource = engine->GetResources().Load(name)) return resource->Text();
    if (auto files = Corvel::BuiltinFiles::Current())
        return files->ReadText(std::string(BUILTIN_FOLDER) + name + BUILTIN_EXTENSION);
    return std::nullopt;
}

void StringsLoader::Awake() {
    // testLocale is mapped like a device language, so it must hold a name such as "French", not
    // "fr".
    const std::string language = test ? testLocale : engine().GetDevice().Language();
    Locale = LanguageCode(language);
    auto table = ReadTable(Locale);
    // Skips a second search when the fallback itself was missing. Locale keeps the code first
    // chosen even if the fallback table is used.
    if (!table && Locale != FALLBACK_CODE) {
        Corvel::EngineLog::Error("[StringsLoader] no string table for \"" + Locale + "\", using \"" +
                                 FALLBACK_CODE + "\"");
        table = ReadTable(FALLBACK_CODE);
    }
    if (!table) {
        Corvel::EngineLog::Error(std::string("[StringsLoader] no string table for \"") + FALLBACK_CODE +
                                 "\": texts show their keys");
        return;
    }
    Corvel::Utils::LocaleManager::SetLocaleData(*table);
}
