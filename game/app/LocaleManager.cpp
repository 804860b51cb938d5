/*
 * Keeps one table for the whole process as a shared pointer to a const IniReader, guarded by a
 * mutex. A load builds a new table and swaps the pointer; a reader copies the pointer under the
 * lock and searches without it, so a replaced table lives until its last reader lets go. The
 * formatted and numeric lookups build on GetString. A download runs as a routine on an object of
 * its own and ends in SetLocaleData.
 */
#include "game/app/LocaleManager.h"

#include "backend/record/InvariantNumber.h"
#include "game/app/AnalyticsReports.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "game/app/PendingHttpGet.h"
#include "platform/runtime/EngineLog.h"

#include <chrono>
#include <limits>
#include <mutex>

namespace Corvel::Utils {

namespace {

std::mutex g_tableMutex;
std::shared_ptr<const IniReader> mLocaleStrings;

std::shared_ptr<const IniReader> Table() {
    std::lock_guard lock(g_tableMutex);
    return mLocaleStrings;
}

}  // namespace

void LocaleManager::SetLocaleData(const std::string& text) {
    // Parsing happens before the lock is taken, so readers on other threads wait only for the
    // swap.
    auto table = std::make_shared<const IniReader>(text);
    std::lock_guard lock(g_tableMutex);
    mLocaleStrings = std::move(table);
}

void LocaleManager::Clear() {
    std::lock_guard lock(g_tableMutex);
    mLocaleStrings.reset();
}

bool LocaleManager::HasTable() { return Table() != nullptr; }

std::string LocaleManager::GetString(const std::string& key) {
    auto table = Table();
    if (!table) {
        AnalyticsReports::Error(NO_TABLE_ERROR + key, "");
        return key;
    }
    auto value = table->FindValue(key);
    return value ? *value : key;
}

// Walks the text once, copying characters and replacing items: "{0} of {1:D2}" with "3" and "12"
// gives "3 of 12", and "{{x}}" gives "{x}". One bad item rejects the whole text, so no half-filled
// result gets out.
std::optional<std::string> LocaleManager::Format(const std::string& text, const std::vector<std::string>& args) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The brace that closes an item is skipped by "i = close" below, so one met here is either
        // doubled or stray.
        if (c == '}') {
            if (i + 1 < text.size() && text[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            return std::nullopt;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        const std::size_t close = text.find('}', i + 1);
        if (close == std::string::npos) return std::nullopt;
        // "{index[,alignment][:format]}": the index picks the argument; width and format are ignored.
        std::string_view item(text.data() + i + 1, close - i - 1);
        // Without a comma or colon cut is npos, and substr takes the whole item; "{0,5:N}" is cut
        // down to "0".
        const std::size_t cut = item.find_first_of(",:");
        auto index = InvariantNumber::ParseInteger(InvariantNumber::TrimWhite(item.substr(0, cut)));
        if (!index || *index < 0 || static_cast<std::size_t>(*index) >= args.size()) return std::nullopt;
        out += args[static_cast<std::size_t>(*index)];
        i = close;
    }
    return out;
}

std::string LocaleManager::FormatString(const std::string& key, const std::vector<std::string>& args) {
    const std::string text = GetString(key);
    if (auto formatted = Format(text, args)) return *formatted;
    Corvel::EngineLog::Error("[LocaleManager] the text of \"" + key + "\" is not a valid format, shown as written: " + text);
    return text;
}

int LocaleManager::GetInt(const std::string& key, int default_value) {
    // A missing key comes back as its own name, so the default covers it as long as the key does
    // not itself read as a number.
    auto number = InvariantNumber::ParseInteger(InvariantNumber::TrimWhite(GetString(key)));
    // The range is checked before narrowing: 3000000000 does not fit a 32-bit int and gives the
    // default instead of a wrapped number.
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return default_value;
    return static_cast<int>(*number);
}

float LocaleManager::GetFloat(const std::string& key, float default_value) {
    auto number = InvariantNumber::ParseDouble(InvariantNumber::TrimWhite(GetString(key)));
    return number ? static_cast<float>(*number) : default_value;
}

void LocaleManager::Load(const std::string& url, std::function<void()> callback) {
    auto& carrier = Corvel::GameObject::Create(LOADER_OBJECT_NAME);
    carrier.AddComponent<LocaleManager>().DoLoad(url, std::move(callback));
}

void LocaleManager::DoLoad(const std::string& url, std::function<void()> callback) {
    StartRoutine(LoadRoutine(url, std::move(callback)));
}

// The parameters are taken by value because the coroutine frame keeps them across the wait, when
// the caller's strings may be gone.
Corvel::Routine LocaleManager::LoadRoutine(std::string url, std::function<void()> callback) {
    auto get = PendingHttpGet::Start(engine(), url, std::chrono::milliseconds(LOAD_TIMEOUT_MS));
    co_await get.Done();
    if (!get.Result().IsSuccess()) {
        AnalyticsReports::Error(LOAD_ERROR, "");
        Corvel::EngineLog::Error("[LocaleManager] Error loading locale strings: " + get.ErrorText());
    } else {
        Corvel::EngineLog::Log("[LocaleManager] strings loader finished");
        SetLocaleData(get.Result().BodyText());
        Corvel::EngineLog::Log("[LocaleManager] strings loaded");
    }
    // Runs after success and failure alike, with any new table already in place; after a failure
    // the earlier table, if there was one, still stands.
    if (callback) callback();
    // Comes last because it destroys the object this routine runs on, which is also the fate of an
    // object whose DoLoad is called directly.
    Corvel::GameObject::Destroy(&gameObject());
}

}  // namespace Corvel::Utils
