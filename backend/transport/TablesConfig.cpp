#include "backend/transport/TablesConfig.h"

#include "backend/record/InvariantNumber.h"
#include "backend/transport/BrivoConfig.h"
#include "platform/runtime/EngineLog.h"

#include <atomic>
#include <mutex>

namespace Corvel::Brivo {

namespace {

struct State {
    std::mutex mutex;
    std::vector<std::string> urls;
    std::int32_t index = 0;
    std::atomic<TablesConfig::VersionsResolution> versioning{TablesConfig::VersionsResolution::Default};
};

State& Tables() {
    static State state;
    return state;
}

}  // namespace

void TablesConfig::Init(const BrivoMap& record) {
    std::vector<std::string> urls;
    const BrivoValue* paths = record.Find("tables_path");
    if (paths && (paths->Kind() == BrivoValueKind::List || paths->Kind() == BrivoValueKind::StringList)) {
        std::size_t position = 0;
        paths->ForEachElement([&](const BrivoValue& entry) {
            const std::size_t at = position++;
            const std::string* text = entry.AsString();
            if (!text) {
                EngineLog::Warning("[TablesConfig] tables_path entry " + std::to_string(at) + " is " +
                                   std::string(BrivoValueKindName(entry.Kind())) + ", not text; skipped");
                return;
            }
            std::string url(InvariantNumber::TrimWhite(*text));
            if (url.empty() || url.back() != '/') url.push_back('/');
            urls.push_back(std::move(url));
        });
    }
    State& s = Tables();
    std::lock_guard lock(s.mutex);
    s.urls = std::move(urls);
    s.index = -1;
}

std::optional<std::string> TablesConfig::GetTablesPath(bool next) {
    State& s = Tables();
    std::lock_guard lock(s.mutex);
    s.index = BrivoConfig::GetValidIndex(s.urls.size(), s.index, next);
    if (s.index < 0) return std::nullopt;
    return s.urls[static_cast<std::size_t>(s.index)];
}

std::vector<std::string> TablesConfig::TablesUrls() {
    State& s = Tables();
    std::lock_guard lock(s.mutex);
    return s.urls;
}

std::int32_t TablesConfig::TablesUrlIndex() {
    State& s = Tables();
    std::lock_guard lock(s.mutex);
    return s.index;
}

TablesConfig::VersionsResolution TablesConfig::Versioning() { return Tables().versioning.load(); }

void TablesConfig::SetVersioning(VersionsResolution versioning) { Tables().versioning.store(versioning); }

}  // namespace Corvel::Brivo
