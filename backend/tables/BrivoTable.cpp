/*
 * Loads one table by trying the cache folder, then the built-in files, then a download with
 * retries. RunLoad drives the order; each source hands its bytes to the reader's parse, and the
 * first that parses without throwing ends the search. The parsed rows are published once, in
 * Complete, which also sets the state flags and calls the finished callback. A cache file that
 * could not be read is remembered along the way, so that the download may replace it. Cache reads
 * and writes share one lock across all tables.
 */
#include "backend/tables/BrivoTable.h"

#include "backend/transport/TablesConfig.h"
#include "backend/tables/TablesLoader.h"
#include "backend/tables/TimedHttpGet.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/Delay.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

namespace Corvel::Brivo {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
    return out;
}

void LogCancelled(const std::string& name) {
    DebugLogger::Log("[BrivoTable] Failed to load table - " + name + "   (task canceled)");
}

// The file name among `names` that is a table file of exactly `tableName` with the highest
// version; names whose version part is not a whole number are passed over.
std::optional<std::string> PickVersionedFile(const std::vector<std::string>& names, std::string_view tableName,
                                             std::string_view extension) {
    // Versions are compared as numbers, so "10_Items.json.gz" beats "9_Items.json.gz", which a
    // text comparison would get wrong. The table name must match exactly, including case. When two
    // names carry the same number, such as "7" and "07", the first one listed stays.
    std::optional<std::string> best;
    std::int64_t bestVersion = 0;
    for (const auto& fileName : names) {
        if (!fileName.ends_with(extension)) continue;
        auto split = TablesLoader::TryExtractNameAndVersion(fileName, extension);
        if (!split || split->tableName != tableName) continue;
        auto version = BrivoTableBase::ParseVersion(split->version);
        if (!version) continue;
        if (!best || *version > bestVersion) {
            best = fileName;
            bestVersion = *version;
        }
    }
    return best;
}

}  // namespace

// Fills the gaps in a copy: a missing clock or file set gets the default, and a size limit of 0
// means the standard limit. The loading steps dereference the clock and the built-in files without
// a check, so they need sources that have been through here.
TableSources TableSources::Resolved() const {
    TableSources out = *this;
    if (!out.clock) out.clock = Clock::Default();
    if (!out.builtinFiles) out.builtinFiles = BuiltinFiles::Current();
    if (out.maxFileBytes == 0) out.maxFileBytes = MAX_TABLE_FILE_BYTES;
    if (out.maxTextBytes == 0) out.maxTextBytes = MAX_TABLE_TEXT_BYTES;
    return out;
}

// One mutex for the whole process, created on first use. It is not recursive, so code that already
// holds it must not call ReadFile or SaveToCache.
std::mutex& BrivoTableBase::CacheIOLock() {
    static std::mutex lock;
    return lock;
}

void BrivoTableBase::SetLoadingFinished(std::function<void(bool)> callback) {
    std::lock_guard lock(callbackMutex_);
    loadingFinished_ = std::move(callback);
}

// The whole text has to be a number: "12" passes, while "12a", "+12", an empty text and a value
// beyond 64 bits give nothing. A leading minus is accepted.
std::optional<std::int64_t> BrivoTableBase::ParseVersion(std::string_view text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<std::string> BrivoTableBase::GetCacheFilePath(std::string_view name, std::int64_t version) {
    if (!TablesLoader::IsPlainFileName(name)) return std::nullopt;
    // Zero or less means that no particular version is asked for, so the folder is searched for
    // the highest one. If none is found, the path for the number as given is returned, which need
    // not exist.
    if (version <= 0) {
        const fs::path folder = TablesLoader::GetCacheDirectoryPath();
        std::error_code ec;
        if (fs::is_directory(folder, ec)) {
            std::vector<std::string> names;
            // The error-code overloads make an unreadable folder end the listing instead of
            // throwing.
            for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
                if (it->is_regular_file(ec)) names.push_back(it->path().filename().string());
            }
            if (auto file = PickVersionedFile(names, name, TablesLoader::TABLE_FILE_EXTENSION))
                return (folder / *file).string();
        }
    }
    return TablesLoader::GetCachePath(name, version);
}

std::optional<std::string> BrivoTableBase::GetBuiltInFilePath(std::string_view name, std::int64_t version,
                                                              const BuiltinFiles& files) {
    if (!TablesLoader::IsPlainFileName(name)) return std::nullopt;
    // Built-in names are stored in lower case, so the search has to compare with the lowered name.
    // "Items" at version 0 finds "4_items.jsongz" if that is the highest.
    const std::string lower = Lower(name);
    if (version < 1) {
        const std::string pattern = std::string("*") + TablesLoader::BUILT_IN_FILE_EXTENSION;
        if (auto file = PickVersionedFile(files.List(pattern), lower, TablesLoader::BUILT_IN_FILE_EXTENSION))
            return file;
    }
    return TablesLoader::GetBuiltInFileName(name, version);
}

std::optional<std::string> BrivoTableBase::GetTableUrl(std::string_view name, std::int64_t version) {
    auto fileName = TablesLoader::GetTableFileName(name, version);
    if (!fileName) return std::nullopt;
    // With no configured base address the result is the bare file name.
    return TablesConfig::GetTablesPath(false).value_or("") + *fileName;
}

// The reader's parse may run several times in one load, once for each source or attempt that
// yields bytes, whereas publish runs at most once and only after a parse that succeeded. Parse
// must therefore cope with being called again after a failure.
bool BrivoTableBase::RunLoad(std::string_view name, std::int64_t version, const CancellationToken& token,
                             const TableSources& sources, const FileReader& reader) {
    const std::string tableName(name);
    if (token.IsCancelled()) {
        LogCancelled(tableName);
        return false;
    }
    LogLine("[BrivoTable] LoadTask start - " + tableName);
    // A loaded table keeps its rows: a second pass over it must not take them from the game.
    if (Loaded()) return Complete(true, false, tableName, reader);
    if (!TablesLoader::IsPlainFileName(name)) {
        LogLine("[BrivoTable] Failed to load table - " + tableName + "   (invalid name)");
        return Complete(false, false, tableName, reader);
    }

    // Set by ReadFile only when a file was present but could not be read or parsed; a file that is
    // simply missing leaves it empty.
    std::optional<std::string> unreadableCache;
    bool loaded = ReadFile(name, version, reader, unreadableCache);
    if (!loaded) loaded = ReadFromStramingAssets(name, version, sources, reader);
    if (!loaded) {
        auto downloaded = Download(name, version, token, sources, reader, unreadableCache);
        if (!downloaded) return false;  // cancelled or timed out: no completion
        loaded = *downloaded;
    }
    return Complete(loaded, loaded, tableName, reader);
}

bool BrivoTableBase::ReadFile(std::string_view name, std::int64_t version, const FileReader& reader,
                              std::optional<std::string>& unreadable) {
    const std::string tableName(name);
    // Held through the search, the read and the parse, so that no save can change the folder
    // between choosing a file and reading it.
    std::lock_guard lock(CacheIOLock());
    auto path = GetCacheFilePath(name, version);
    if (!path || path->empty()) return false;
    std::error_code ec;
    if (!fs::is_regular_file(*path, ec)) return false;
    FileResult file = DataFolder::ReadFile(*path);
    if (!file.Ok()) {
        LogLine("[BrivoTable] Failed to read file - " + tableName);
        unreadable = path;
        return false;
    }
    try {
        reader.parse(file.bytes);
    } catch (const std::exception&) {
        LogLine("[BrivoTable] Failed to read file - " + tableName);
        unreadable = path;
        return false;
    }
    loadedFrom_.store(LoadingLocation::Cache, std::memory_order_release);
    LogLine("[BrivoTable] Table ready (from cache) - " + tableName);
    return true;
}

bool BrivoTableBase::ReadFromStramingAssets(std::string_view name, std::int64_t version, const TableSources& sources,
                                            const FileReader& reader) {
    const std::string tableName(name);
    LogLine("[BrivoTable] ReadFromStramingAssets - " + tableName);
    const BuiltinFiles& files = *sources.builtinFiles;
    auto path = GetBuiltInFilePath(name, version, files);
    if (!path || !files.Exists(*path)) {
        LogLine("[BrivoTable] ReadFromStramingAssets - file not found: " + path.value_or(""));
        return false;
    }
    FileResult file = files.Load(*path);
    if (!file.Ok()) {
        LogLine("[BrivoTable] Failed to read file - " + tableName + " - " + file.error);
        return false;
    }
    // An empty built-in file counts as no table, and the load moves on to the download.
    if (file.bytes.empty()) return false;
    try {
        reader.parse(file.bytes);
    } catch (const std::exception& e) {
        LogLine("[BrivoTable] Failed to read file - " + tableName + " - " + e.what());
        return false;
    }
    loadedFrom_.store(LoadingLocation::BuiltIn, std::memory_order_release);
    LogLine("[BrivoTable] Table ready (built-in) - " + tableName);
    return true;
}

// Three outcomes: true for a parsed table, false when every attempt failed, and nothing when the
// load was cancelled or ran into its deadline. The caller completes the load only for the first
// two.
std::optional<bool> BrivoTableBase::Download(std::string_view name, std::int64_t version,
                                             const CancellationToken& token, const TableSources& sources,
                                             const FileReader& reader,
                                             const std::optional<std::string>& unreadableCache) {
    const std::string tableName(name);
    const std::string url = GetTableUrl(name, version).value_or("");
    LogLine("[BrivoTable] Loading table " + url);
    loadingFailed_.store(false, std::memory_order_release);

    const HttpClient client;
    bool loaded = false;
    for (int retry = 0; !loaded && retry < DOWNLOAD_ATTEMPTS;) {
        if (token.IsCancelled()) {
            LogCancelled(tableName);
            return std::nullopt;
        }
        if (retry >= 1) {
            // Delay gives false when the token is cancelled during the pause. That case leaves by
            // exception, unlike the other cancellation checks here, which return nothing.
            if (!Delay(*sources.clock, RETRY_PAUSE_MS, token)) throw BrivoTableLoadCancelled();
            LogLine("[BrivoTable] Retry #" + std::to_string(retry) + " to load table - " + tableName);
        }
        // Counted before the request, so that every "continue" below has already used up its
        // attempt and the loop must end.
        ++retry;

        TimedHttpGetResult result;
        try {
            result = TimedHttpGet(client, *sources.clock, url, DOWNLOAD_TIMEOUT_MS, token, sources.maxFileBytes);
        } catch (const std::exception& e) {
            LogLine("[BrivoTable] Failed to load table - " + tableName + " - " + e.what());
            // A thrown error, a failed response and a body that does not parse all lead to another
            // attempt. A passed deadline does not: it ends the load at once.
            continue;
        }
        if (token.IsCancelled()) {
            LogCancelled(tableName);
            return std::nullopt;
        }
        if (result.outcome == TimedHttpGetResult::Outcome::DeadlinePassed) {
            LogLine("[BrivoTable] Failed to load table - " + tableName + "   (timeout)");
            return std::nullopt;
        }
        if (!result.response.IsSuccess()) {
            LogLine("[BrivoTable] Failed to load table - " + tableName + "   (loader failed)");
            continue;
        }
        try {
            reader.parse(result.response.body);
            loaded = true;
            // Without a real version number there is no proper name to store the file under, so
            // such a table is used but not cached.
            if (version >= 1) {
                LogLine("[BrivoTable] Table ready - " + tableName);
                SaveToCache(result.response.body, name, version, sources, unreadableCache);
            }
        } catch (const std::exception& e) {
            LogLine("[BrivoTable] Failed to parse table - " + tableName + " - " + e.what());
        }
    }
    return loaded;
}

// Failures are logged and go no further, because the table has already been parsed and stays
// usable without its cache copy.
void BrivoTableBase::SaveToCache(std::span<const std::uint8_t> bytes, std::string_view name, std::int64_t version,
                                 const TableSources& sources, const std::optional<std::string>& unreadableCache) {
    const std::string tableName(name);
    try {
        auto path = TablesLoader::GetCachePath(name, version);
        if (!path) return;
        std::lock_guard lock(CacheIOLock());
        std::error_code ec;
        // An existing file is left alone unless it is the very one that ReadFile failed on. For
        // versions from 1 up both paths come from GetCachePath, so comparing the texts is enough.
        if (fs::exists(*path, ec) && unreadableCache != path) return;
        LogLine("[BrivoTable] Save to cache " + *path);
        // Written beside the target and renamed over it, so no reader ever finds half a table.
        std::string error;
        if (DataFolder::WriteFileAtomically(*path, bytes, DataFolder::Access::Default, sources.cacheWriteHook,
                                            &error) != FileStatus::Ok)
            LogLine("[BrivoTable] Failed to save to cache - " + tableName + " - " + error);
    } catch (const std::exception& e) {
        LogLine("[BrivoTable] Failed to save to cache - " + tableName + " - " + e.what());
    }
}

// Publishing comes before the flag, so that loaded_ does not turn true while the rows are still
// missing. A failed pass over a table that is already loaded does not mark it as failed, since the
// failure flag is taken from Loaded().
bool BrivoTableBase::Complete(bool loaded, bool publish, std::string_view name, const FileReader& reader) {
    if (publish) reader.publish();
    if (loaded) loaded_.store(true, std::memory_order_release);
    loadingFailed_.store(!Loaded(), std::memory_order_release);

    std::function<void(bool)> callback;
    {
        std::lock_guard lock(callbackMutex_);
        // Copied under the lock and called outside it, so the callback may itself call
        // SetLoadingFinished without a deadlock.
        callback = loadingFinished_;
    }
    if (callback) {
        try {
            callback(Loaded());
        } catch (const std::exception& e) {
            // An exception from the callback is logged and dropped; it does not change the result
            // of the load.
            LogLine("[BrivoTable] " + std::string(name) + " LoadingFinished event invokation error: " + e.what());
        } catch (...) {
            LogLine("[BrivoTable] " + std::string(name) + " LoadingFinished event invokation error: unknown error");
        }
    }
    return Loaded();
}

}  // namespace Corvel::Brivo
