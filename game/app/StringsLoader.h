#pragma once
// StringsLoader: chooses the language once, at creation, from the device language (or testLocale
// when test is on), and loads that language's built-in string table into LocaleManager. A language
// without a built-in table falls back to the English one, with one log line.
//
// A table is the named resource code + "_strings", else the built-in file
// "strings/" + code + "_strings.ini".

#include "platform/engine/Component.h"

#include <optional>
#include <string>

class StringsLoader : public Corvel::Component {
public:
    static constexpr const char* FALLBACK_CODE = "en";
    static constexpr const char* TABLE_SUFFIX = "_strings";
    static constexpr const char* BUILTIN_FOLDER = "strings/";
    static constexpr const char* BUILTIN_EXTENSION = ".ini";

    std::string Locale;
    bool test = false;
    std::string testLocale;  // a device language name, e.g. "Russian"

    // The code of a device language name ("Russian" -> "ru"; any unknown one -> "en").
    static std::string LanguageCode(const std::string& language);
    // The built-in table of a language code, none when there is none.
    static std::optional<std::string> ReadTable(const std::string& code);

protected:
    void Awake() override;
};
