#pragma once
// LocaleManager: the table of localised strings of the current language, by key.
//
// GetString gives the key's text in the section "" (keys compare without regard to case), the
// key itself when the table lacks it, and, while no table is loaded, the key with an analytics
// error "ErrorLoadingLocaleString :" + key. FormatString fills "{0}", "{1}", ... of a text with its
// arguments; a text whose braces do not make a valid format (it may come from a downloaded table)
// is given back as written, with one log line.
//
// The object form carries the routine that downloads a table (Load, DoLoad); the game reads its
// tables from the built-in files instead (StringsLoader). The static table is safe from any thread.

#include "game/app/IniReader.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Corvel::Utils {

class LocaleManager : public Corvel::Component {
public:
    static constexpr const char* LOADER_OBJECT_NAME = "LocaleLoader";
    static constexpr const char* NO_TABLE_ERROR = "ErrorLoadingLocaleString :";
    static constexpr const char* LOAD_ERROR = "ErrorLoadingLocaleStrings";
    static constexpr int LOAD_TIMEOUT_MS = 30000;

    static void SetLocaleData(const std::string& text);
    // Drops the table (as before the first load).
    static void Clear();
    static bool HasTable();
    static std::string GetString(const std::string& key);
    static std::string FormatString(const std::string& key, const std::vector<std::string>& args);
    static int GetInt(const std::string& key, int default_value);
    static float GetFloat(const std::string& key, float default_value);

    // Downloads a table from url on a new "LocaleLoader" object, which goes when it is done.
    static void Load(const std::string& url, std::function<void()> callback);
    void DoLoad(const std::string& url, std::function<void()> callback);

    // Composite formatting of one text; none when its braces are not a valid format.
    static std::optional<std::string> Format(const std::string& text, const std::vector<std::string>& args);

private:
    Corvel::Routine LoadRoutine(std::string url, std::function<void()> callback);
};

}  // namespace Corvel::Utils
