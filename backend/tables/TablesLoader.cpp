/*
 * Loads the queued tables in parallel, guided by a downloaded index of table versions, and clears
 * cached files that no longer fit. Load makes one pass over the queue and, where the settings
 * allow, a second one without the index if the first fails. Each pass has its own cancellation,
 * and the first table to fail cancels the rest. Background work shares ownership of the state, so
 * it may outlive the loader. One mutex guards the version map, the running pass and the queue, and
 * it is released before a pass is cancelled or its tasks are waited for.
 */
#include "backend/tables/TablesLoader.h"

#include "backend/record/DebugLogger.h"
#include "backend/transport/Analytics.h"
#include "backend/transport/TablesConfig.h"
#include "backend/tables/TimedHttpGet.h"
#include "backend/transport/BrivoConfig.h"
#include "platform/runtime/EngineLog.h"
#include "platform/engine/Wildcard.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/Delay.h"
#include "platform/runtime/Semaphore.h"
#include "platform/runtime/WorkerPool.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <limits>
#include <mutex>
#include <vector>

namespace Corvel::Brivo {

namespace {

// The name as it can be shown in a log line: control characters (NUL included) become "?".
std::string Printable(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        // Where char is signed, bytes from 0x80 up are negative; without the cast they would
        // compare below 0x20 and every non-ASCII letter of a UTF-8 name would become "?".
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return out;
}

// Logs the refusal here, so the functions that build file names only have to return none.
bool CheckTableName(std::string_view tableName) {
    if (TablesLoader::IsPlainFileName(tableName)) return true;
    EngineLog::Warning("[TablesLoader] Refused table name \"" + Printable(tableName) + "\": not a plain file name");
    return false;
}

// Folds ASCII letters only and ignores the locale, so other bytes pass unchanged and a name gives
// the same key on every machine.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
    return out;
}

}  // namespace

// Accepts a single path component: "a/b", "a\b" and ".." are refused, while "a..b" passes.
bool TablesLoader::IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 3 keeps the NUL in the search set; without it the literal would end
    // there and a name holding a NUL would pass.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string TablesLoader::GetCacheDirectoryPath() {
    return (std::filesystem::path(BrivoConfig::PersistentDataPath()) / CACHE_FOLDER_NAME).string();
}

// Version 12 of "Items" gives "12_Items" plus the extension, the form that
// TryExtractNameAndVersion takes apart again.
std::optional<std::string> TablesLoader::GetTableFileName(std::string_view tableName, std::int64_t version) {
    if (!CheckTableName(tableName)) return std::nullopt;
    return std::to_string(version) + "_" + std::string(tableName) + TABLE_FILE_EXTENSION;
}

std::optional<std::string> TablesLoader::GetCachePath(std::string_view tableName, std::int64_t version) {
    auto fileName = GetTableFileName(tableName, version);
    if (!fileName) return std::nullopt;
    return (std::filesystem::path(GetCacheDirectoryPath()) / *fileName).string();
}

// Unlike the cache name, the table name is lowered here: "Items" at version 12 becomes "12_items"
// plus the extension. A comparison between built-in and cached names must therefore ignore case.
std::optional<std::string> TablesLoader::GetBuiltInFileName(std::string_view tableName, std::int64_t version) {
    if (!CheckTableName(tableName)) return std::nullopt;
    return std::to_string(version) + "_" + Lower(tableName) + BUILT_IN_FILE_EXTENSION;
}

// Splits at the first underscore, so a table name may contain more of them: "12_Shop_Items" gives
// version "12" and name "Shop_Items". A name with no underscore, or with one in front, gives none
// without a log line; "12_" has an empty table name and is logged as refused. The version is still
// text here and need not be a number.
std::optional<TablesLoader::NameAndVersion> TablesLoader::TryExtractNameAndVersion(std::string_view filePath,
                                                                                   std::string_view extension) {
    // The file's own name: everything after the last folder separator.
    const std::size_t slash = filePath.rfind('/');
    std::string_view name = slash == std::string_view::npos ? filePath : filePath.substr(slash + 1);
    // A name that lacks the extension is not refused; it is split as it stands.
    if (!extension.empty() && name.size() >= extension.size() && name.ends_with(extension))
        name.remove_suffix(extension.size());

    const std::size_t split = name.find('_');
    if (split == std::string_view::npos || split == 0) return std::nullopt;
    NameAndVersion result{std::string(name.substr(split + 1)), std::string(name.substr(0, split))};
    if (!IsPlainFileName(result.tableName) || !IsPlainFileName(result.version)) {
        EngineLog::Warning("[TablesLoader] Refused table file \"" + Printable(filePath) +
                           "\": name or version is not a plain file name");
        return std::nullopt;
    }
    return result;
}

bool TablesLoader::TryExtractNameAndVersion(std::string_view filePath, std::string_view extension,
                                            std::string& tableName, std::string& version) {
    auto result = TryExtractNameAndVersion(filePath, extension);
    if (!result) {
        // Both outputs are emptied on failure, so values from an earlier call cannot pass for a
        // result.
        tableName.clear();
        version.clear();
        return false;
    }
    tableName = std::move(result->tableName);
    version = std::move(result->version);
    return true;
}

// ---- loading ----

namespace fs = std::filesystem;

namespace {

void Log(const std::string& text) { DebugLogger::Log(text); }

// The cached table files ("*.json.gz") of the cache folder, sorted by name; nothing when the folder
// does not exist.
std::optional<std::vector<fs::path>> CachedTableFiles() {
    const fs::path folder = TablesLoader::GetCacheDirectoryPath();
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return std::nullopt;
    std::vector<fs::path> files;
    const std::string pattern = std::string("*") + TablesLoader::TABLE_FILE_EXTENSION;
    // The error-code overloads keep a folder that cannot be read from throwing; an error ends the
    // walk, and the files found so far are returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // This has its own error code because one in ec would end the whole walk; an entry whose
        // type cannot be read is merely skipped.
        if (!it->is_regular_file(typeError)) continue;
        if (WildcardMatch(pattern, it->path().filename().string())) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// A failed delete is logged and otherwise ignored, so cleaning the cache does not fail a load. A
// file that is already gone is no error.
void DeleteCachedFile(const char* step, const fs::path& path) {
    Log(std::string("[TablesLoader] ") + step + " - Delete " + path.string());
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) Log(std::string("[TablesLoader] ") + step + " - " + ec.message());
}

// The version of a table file name, when it carries one that is a whole number.
struct FileVersion {
    std::string tableName;
    std::int64_t version;
};
// None covers both a name that does not split and a version that ParseVersion rejects. The two
// clean-ups treat such a file differently: RemoveOutdatedCache leaves it, RemoveMisversionedCache
// deletes it.
std::optional<FileVersion> VersionOf(const std::string& fileName, std::string_view extension) {
    auto split = TablesLoader::TryExtractNameAndVersion(fileName, extension);
    if (!split) return std::nullopt;
    auto version = BrivoTableBase::ParseVersion(split->version);
    if (!version) return std::nullopt;
    return FileVersion{std::move(split->tableName), *version};
}

}  // namespace

// One round over the queue, shared by LoadAll and its tasks. The version map is set before the
// first task starts and only read afterwards, so the tasks need no lock for it.
struct TablesLoader::Pass {
    CancellationSource cancellation;
    std::atomic<bool> failed{false};
    std::shared_ptr<const VersionMap> versions;
};

// Holds what the loading needs apart from the loader object itself. It must be owned by a shared
// pointer, because LoadAll calls shared_from_this to keep it alive for the tasks.
struct TablesLoader::State : std::enable_shared_from_this<State> {
    struct Entry {
        std::string name;
        QueuedLoad load;
    };

    explicit State(TableSources s) : sources(s.Resolved()) {}

    const TableSources sources;
    // One gate serves all passes, so tasks of a cancelled pass count against the limit until they
    // release their turn.
    Semaphore gate{MAX_PARALLEL_LOADS, MAX_PARALLEL_LOADS};

    mutable std::mutex mutex;
    std::shared_ptr<const VersionMap> versions;
    std::shared_ptr<Pass> running;
    std::vector<Entry> queue;
    bool queueCreated = false;

    void StopLoading() {
        std::shared_ptr<Pass> pass;
        {
            std::lock_guard lock(mutex);
            pass = std::move(running);
            running.reset();
        }
        // The pass is taken out under the lock but cancelled outside it, so that whatever the
        // cancellation wakes can take the mutex at once.
        if (pass) pass->cancellation.Cancel();
    }

    // Empties the queue and stops the running pass in one step: a pass that the cancellation ends
    // may start its fallback round at once, and that round must already find the queue empty.
    void Reset() {
        std::shared_ptr<Pass> pass;
        {
            std::lock_guard lock(mutex);
            versions.reset();
            queue.clear();
            pass = std::move(running);
            running.reset();
        }
        if (pass) pass->cancellation.Cancel();
    }

    // Stops `pass` when it is still the running one (a failing table of an older pass must not
    // stop a newer one).
    void StopPass(const std::shared_ptr<Pass>& pass) {
        {
            std::lock_guard lock(mutex);
            if (running == pass) running.reset();
        }
        pass->cancellation.Cancel();
    }

    // A published map is replaced as a whole and not edited, so a reader may go on using the
    // pointer it got after the lock is released.
    void SetVersions(std::shared_ptr<const VersionMap> value) {
        std::lock_guard lock(mutex);
        versions = std::move(value);
    }
    std::shared_ptr<const VersionMap> Versions() const {
        std::lock_guard lock(mutex);
        return versions;
    }

    // ForceExternal makes one pass with the index and has no fallback; ForceBuiltIn makes one pass
    // without the index; any other setting tries the index first and then falls back.
    bool Load() {
        const auto versioning = TablesConfig::Versioning();
        const bool fallbackEnabled = versioning != TablesConfig::VersionsResolution::ForceExternal;
        const bool loadExternal = versioning != TablesConfig::VersionsResolution::ForceBuiltIn;

        // Runs ahead of the pass, so that cached files older than the built-in copy are gone
        // before any table is loaded.
        if (fallbackEnabled) RemoveOutdatedCache();
        if (LoadAll(loadExternal)) {
            // Follows a successful first pass only; a failed one leaves the remaining cache files
            // in place.
            RemoveMisversionedCache();
            return true;
        }
        if (loadExternal && fallbackEnabled) {
            // With the map dropped, LoadOne passes version 0 to the tables of the second round.
            SetVersions(nullptr);
            return LoadAll(false);
        }
        return false;
    }

    bool LoadAll(bool loadVersion) {
        // The older pass is cancelled but not waited for, so its tasks may still be finishing
        // while this one starts.
        StopLoading();
        // The queue is checked and the pass registered in one step: a Reset between the two would
        // find no pass to cancel, and the pass would then wait out its retries unstoppable.
        auto pass = std::make_shared<Pass>();
        {
            std::lock_guard lock(mutex);
            // Nothing queued counts as success: the index is not fetched and no fallback round
            // follows.
            if (!queueCreated || queue.empty()) return true;
            running = pass;
        }
        const CancellationToken token = pass->cancellation.Token();
        // The result is not looked at, because a missing index does not end the pass: the tables
        // then load with the map kept from an earlier fetch, or with version 0 when there is none.
        // Only a cancellation, checked below, stops here.
        if (loadVersion) LoadVersion(token);

        std::vector<Entry> entries;
        {
            std::lock_guard lock(mutex);
            if (token.IsCancelled() || !queueCreated) return false;
            // The queue and the map are captured under one lock. The tasks work on these copies,
            // so a later Enqueue or Reset cannot change the entries under them.
            entries = queue;
            pass->versions = versions;
        }

        std::vector<std::shared_future<void>> tasks;
        tasks.reserve(entries.size());
        auto self = shared_from_this();
        for (auto& entry : entries) {
            tasks.push_back(WorkerPool::Shared().Run(
                [self, pass, entry = std::move(entry)] { self->LoadOne(pass, entry); }));
        }
        // Every task is waited for, cancelled ones included, because the failed flag is final only
        // when the last has ended. LoadOne catches what a load throws and reports it through that
        // flag.
        for (auto& task : tasks) task.wait();

        {
            std::lock_guard lock(mutex);
            // A newer pass may have registered itself meanwhile, and clearing its entry would
            // leave StopLoading with nothing to cancel.
            if (running == pass) running.reset();
        }
        return !pass->failed.load();
    }

    // Loads one table and ends the whole pass if that fails. A load that returns false counts as
    // failed just like one that throws, only with a null error in the report.
    void LoadOne(const std::shared_ptr<Pass>& pass, const Entry& entry) {
        const CancellationToken token = pass->cancellation.Token();
        const bool turn = gate.Wait(token);
        bool loaded = false;
        bool cancelled = !turn;
        std::exception_ptr error;
        if (turn && !token.IsCancelled()) {
            // Version 0 stays when the pass has no map or the map does not list this table.
            std::int64_t version = 0;
            if (pass->versions) {
                auto it = pass->versions->find(entry.name);
                if (it != pass->versions->end()) version = it->second;
            }
            try {
                loaded = entry.load(version, token, sources);
            } catch (const BrivoTableLoadCancelled&) {
                cancelled = true;
            } catch (const std::exception& e) {
                error = std::current_exception();
                Log("[TablesLoader] Load " + entry.name + " - Exception: " + e.what());
            } catch (...) {
                error = std::current_exception();
                Log("[TablesLoader] Load " + entry.name + " - Exception: unknown error");
            }
        }
        // Tied to the wait: a task that got no turn would otherwise give back a slot it never
        // took. The load's exceptions are caught above, so a failing load reaches this line too.
        if (turn) gate.Release();

        // The exchange lets only the first failing task log, report and stop the pass. Tasks that
        // fail after it, for instance through that very cancellation, end quietly: three failures
        // give one warning.
        if (!loaded && !pass->failed.exchange(true)) {
            DebugLogger::LogWarning("[TablesLoader] Loading failed: " + entry.name + ". StopLoading.");
            if (!cancelled) Analytics::TrackError("Tables - Failed to load table '" + entry.name + "'", error, nullptr);
            StopPass(pass);
        }
    }

    // Fetches the index in up to VERSION_INDEX_ATTEMPTS tries. A request that misses its deadline,
    // a body that throws while parsed and a status such as 503 lead to another try after a pause;
    // a 404, a transport error, or a time-out or cancellation reported by the client ends the
    // fetch at once. Failures of this kind leave the stored map as it was.
    bool LoadVersion(const CancellationToken& token) {
        for (int attempt = 0; attempt < VERSION_INDEX_ATTEMPTS; ++attempt) {
            const std::string url = VersionsUrl();
            Log("[TablesLoader] LoadVersion (" + std::to_string(attempt) + ") " + url);

            // One deadline on the clock rules the attempt; the client's own time-out is left far
            // behind it, so a slow index is always a failed attempt and never a second outcome.
            const HttpClient client;
            auto result = TimedHttpGet(client, *sources.clock, url, VERSION_INDEX_TIMEOUT_MS, token,
                                       MAX_VERSION_INDEX_BYTES);
            bool stop = false;
            if (result.outcome == TimedHttpGetResult::Outcome::Completed) {
                const HttpResponse& response = result.response;
                switch (response.error) {
                    case HttpError::None:
                        if (response.IsSuccess()) {
                            const std::string body = response.BodyText();
                            try {
                                auto parsed = ParseVersionsJson(body);
                                // A null result is stored as well, which drops a map left from an
                                // earlier fetch.
                                SetVersions(parsed);
                                if (!parsed) {
                                    Analytics::TrackEvent("Tables - LoadVersion Failed to prase versions json",
                                                          BrivoObject::Create({{"url", url}, {"json", body}}));
                                } else {
                                    Log("[TablesLoader] LoadVersion done - " + std::to_string(parsed->size()) +
                                        " items");
                                }
                                // Set for a null map too: the tries end, and the check after the
                                // loop finds no map. An exception from the parser skips this line,
                                // so the loop goes on.
                                stop = true;
                            } catch (const std::exception& e) {
                                Log(std::string("[TablesLoader] LoadVersion - Exception: ") + e.what());
                            }
                        } else {
                            Analytics::TrackEvent("Tables - LoadVersion Failed to load url",
                                                  BrivoObject::Create({{"HttpStatus", HttpStatusName(response.status)},
                                                                       {"HttpStatusCode", response.status},
                                                                       {"url", url}}));
                            if (response.status == 404) {
                                Log("[TablesLoader] LoadVersion StatusCode = " + HttpStatusName(response.status) +
                                    " - will not rety");
                                return false;
                            }
                        }
                        break;
                    case HttpError::Transport:
                        Log("[TablesLoader] LoadVersion HttpRequestException - network is unreachable - will not "
                            "rety. " +
                            response.errorText);
                        return false;
                    case HttpError::Timeout:
                    case HttpError::Cancelled:
                        Log("[TablesLoader] LoadVersion - TaskCanceled");
                        return false;
                    default:
                        Log("[TablesLoader] LoadVersion - Exception: " + std::string(HttpErrorName(response.error)) +
                            (response.errorText.empty() ? "" : ": " + response.errorText));
                        break;
                }
            }
            if (stop) break;

            // A cancellation during the pause ends the fetch without waiting for the full
            // interval.
            if (token.IsCancelled() || !Delay(*sources.clock, VERSION_INDEX_RETRY_PAUSE_MS, token)) {
                Log("[TablesLoader] LoadVersion task canceled");
                return false;
            }
        }
        if (Versions()) return true;
        Log("[TablesLoader] LoadVersion Failed");
        Analytics::TrackEvent("Tables - LoadVersion Failed");
        return false;
    }

    static std::string VersionsUrl() {
        return TablesConfig::GetTablesPath(true).value_or("") + TablesLoader::VERSION_INDEX_FILE_NAME;
    }

    // Deletes cached files older than the built-in copy of the same table. With built-in versions
    // 5 and 7, the map holds 7, so a cached 6 is deleted while 7 and 9 stay. A cached table with
    // no built-in copy, or a file without a readable version, is left alone.
    void RemoveOutdatedCache() {
        auto cached = CachedTableFiles();
        if (!cached) return;
        std::map<std::string, std::int64_t> builtIn;
        const std::string pattern = std::string("*") + TablesLoader::BUILT_IN_FILE_EXTENSION;
        for (const auto& fileName : sources.builtinFiles->List(pattern)) {
            auto file = VersionOf(fileName, TablesLoader::BUILT_IN_FILE_EXTENSION);
            if (!file) continue;
            // With several built-in copies of one table, the newest one counts.
            auto [it, added] = builtIn.emplace(Lower(file->tableName), file->version);
            if (!added) it->second = std::max(it->second, file->version);
        }
        for (const auto& path : *cached) {
            auto file = VersionOf(path.filename().string(), TablesLoader::TABLE_FILE_EXTENSION);
            if (!file) continue;
            auto it = builtIn.find(Lower(file->tableName));
            if (it != builtIn.end() && file->version < it->second) DeleteCachedFile("RemoveOutdatedCache", path);
        }
    }

    // Keeps a cached file only if the index lists its table at exactly that version. With "Items"
    // at 7, cached versions 6 and 8 both go, as do files of unlisted tables and files whose names
    // cannot be read.
    void RemoveMisversionedCache() {
        auto current = Versions();
        // Without this check a missing or empty map would match no file, and the whole cache would
        // be deleted.
        if (!current || current->empty()) return;
        auto cached = CachedTableFiles();
        if (!cached) return;
        for (const auto& path : *cached) {
            auto file = VersionOf(path.filename().string(), TablesLoader::TABLE_FILE_EXTENSION);
            bool keep = false;
            if (file) {
                auto it = current->find(file->tableName);
                keep = it != current->end() && it->second == file->version;
            }
            if (!keep) DeleteCachedFile("RemoveMisversionedCache", path);
        }
    }
};

TablesLoader::TablesLoader(TableSources sources) : state_(std::make_shared<State>(std::move(sources))) {}

// Cancels without waiting; tasks still running hold their own reference to the state.
TablesLoader::~TablesLoader() { state_->StopLoading(); }

void TablesLoader::Reset() {
    Log("[TablesLoader] Reset");
    state_->Reset();
}

// An entry added while a pass is fetching its index still joins that pass; after the queue is
// copied, it waits for the next Load. Loading does not empty the queue, so another Load takes the
// same tables again until Reset. Names are not compared, so a table queued twice is loaded twice.
void TablesLoader::Enqueue(std::string name, QueuedLoad load) {
    std::lock_guard lock(state_->mutex);
    state_->queueCreated = true;
    state_->queue.push_back({std::move(name), std::move(load)});
}

// Captures the state and not the loader, so the loader may be destroyed while this runs. An
// exception is carried by the future and rethrown from get(); dropping the future does not block,
// since it comes from a promise.
std::shared_future<bool> TablesLoader::Load() {
    auto promise = std::make_shared<std::promise<bool>>();
    std::shared_future<bool> result = promise->get_future().share();
    WorkerPool::Shared().Run([state = state_, promise] {
        try {
            promise->set_value(state->Load());
        } catch (...) {
            promise->set_exception(std::current_exception());
        }
    });
    return result;
}

// Does the same work on the calling thread, which blocks until the pass and any fallback round
// have ended.
bool TablesLoader::LoadNow() { return state_->Load(); }

void TablesLoader::StopLoading() { state_->StopLoading(); }

std::string TablesLoader::GetVersionsUrl() const { return State::VersionsUrl(); }

std::shared_ptr<const TablesLoader::VersionMap> TablesLoader::Versions() const { return state_->Versions(); }

// Fails in two ways that LoadVersion treats differently. A null document or a "tables" that is no
// array returns null, which ends the tries; malformed JSON, a root that is no object, a missing
// "tables" or a field of the wrong type throws, which leads to another try.
std::shared_ptr<TablesLoader::VersionMap> TablesLoader::ParseVersionsJson(std::string_view text) {
    const auto json = nlohmann::ordered_json::parse(text);
    if (json.is_null()) {
        Log("[TablesLoader] Faield to prase versions json");
        return nullptr;
    }
    if (!json.is_object()) throw std::invalid_argument("the version index is not a JSON object");
    auto tables = json.find("tables");
    if (tables == json.end()) throw std::invalid_argument("the version index has no \"tables\"");
    if (!tables->is_array()) {
        Log("[TablesLoader] Faield to prase versions json");
        return nullptr;
    }
    auto versions = std::make_shared<VersionMap>();
    for (const auto& element : *tables) {
        // An element that is no object or lacks either field is skipped, whereas a present field
        // of the wrong type rejects the whole index.
        if (!element.is_object()) continue;
        auto name = element.find("name");
        auto version = element.find("version");
        if (name == element.end() || version == element.end()) continue;
        if (!name->is_string()) throw std::invalid_argument("a version index \"name\" is not text");
        // The parser keeps positive integers as unsigned, so 9223372036854775808 would turn
        // negative when read as a signed value; it is refused, while 9223372036854775807 passes. A
        // version written as 7.0 is a floating-point number and is refused too.
        if (!version->is_number_integer() ||
            (version->is_number_unsigned() &&
             version->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())))
            throw std::invalid_argument("a version index \"version\" is not a 64-bit integer");
        (*versions)[name->get<std::string>()] = version->get<std::int64_t>();  // a later entry wins
    }
    return versions;
}

}  // namespace Corvel::Brivo
