#pragma once
// BrivoTable<T>: one server table in memory, rows keyed by their 32-bit id.
//
// A load takes the first source that has the table: the local cache, the built-in files, then the
// table host (up to 3 downloads). A download at version 1 or more is written to the cache. A
// table that is already loaded is left as it is, and a name that is not a plain file name (it
// would make a path outside the cache folder) is refused: the load fails without touching a file.
//
// Publishing: a load fills a map of its own; only when the load completes with the table loaded
// is that map swapped in (one shared_ptr to an immutable map) and then Loaded set with release
// ordering. So any thread may call TryGetValue or Items at any time and sees either nothing or one
// whole table, never a table being filled, also while a later pass runs over the same table.
//
// Threads: a load runs on a worker (LoadNow blocks it; LoadAsync runs LoadNow on the shared pool),
// one load per table at a time. Reads (Loaded, LoadingFailed, LoadedFrom, Items, TryGetValue)
// are safe from any thread. Reads of cached files (with their parsing) and writes to the cache
// are serialised over all tables by one lock.

#include "backend/record/BrivoObject.h"
#include "backend/record/DebugLogger.h"
#include "backend/tables/BrivoTableItem.h"
#include "platform/engine/BuiltinFiles.h"
#include "platform/engine/DataFolder.h"
#include "platform/net/Gzip.h"
#include "platform/runtime/CancellationToken.h"
#include "platform/runtime/Clock.h"
#include "platform/runtime/WorkerPool.h"

#include <atomic>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace Corvel::Brivo {

// Where table files come from; empty members mean the process-wide defaults.
struct TableSources {
    static constexpr std::size_t MAX_TABLE_FILE_BYTES = 16u * 1024u * 1024u;  // compressed, bytes
    static constexpr std::size_t MAX_TABLE_TEXT_BYTES = 64u * 1024u * 1024u;  // inflated, bytes

    std::shared_ptr<Clock> clock;                // Clock::Default()
    std::shared_ptr<BuiltinFiles> builtinFiles;  // BuiltinFiles::Current()
    std::size_t maxFileBytes = MAX_TABLE_FILE_BYTES;
    std::size_t maxTextBytes = MAX_TABLE_TEXT_BYTES;
    // Passed to every cache write (tests: a write that fails half-way).
    DataFolder::WriteHook cacheWriteHook;

    // A copy with every empty member filled with its default.
    TableSources Resolved() const;
};

// Thrown by a load that was cancelled during its pause between two downloads.
class BrivoTableLoadCancelled : public std::runtime_error {
public:
    BrivoTableLoadCancelled() : std::runtime_error("table load cancelled") {}
};

class BrivoTableBase {
public:
    enum class LoadingLocation : std::int32_t { Network = 0, Cache = 1, BuiltIn = 2 };

    static constexpr int DOWNLOAD_ATTEMPTS = 3;
    static constexpr Clock::Duration DOWNLOAD_TIMEOUT_MS{3000};
    static constexpr Clock::Duration RETRY_PAUSE_MS{100};

    virtual ~BrivoTableBase() = default;

    bool Loaded() const { return loaded_.load(std::memory_order_acquire); }
    bool LoadingFailed() const { return loadingFailed_.load(std::memory_order_acquire); }
    LoadingLocation LoadedFrom() const { return loadedFrom_.load(std::memory_order_acquire); }

    // Called at the end of a completed load with Loaded (on the loading thread); an exception it
    // throws is logged.
    void SetLoadingFinished(std::function<void(bool)> callback);

    // The cached file to read: for version 0 or below the cached file of this exact table name
    // with the highest version, when there is one; otherwise the cache path of name and version.
    // Nothing for a name that is not a plain file name.
    static std::optional<std::string> GetCacheFilePath(std::string_view name, std::int64_t version);
    // The built-in file to read ("<version>_<name>.jsongz", name lower-cased; for version 0 or
    // below the built-in copy of this exact name with the highest version, when there is one).
    static std::optional<std::string> GetBuiltInFilePath(std::string_view name, std::int64_t version,
                                                         const BuiltinFiles& files);
    // "<base><version>_<Name>.json.gz" with the base address in use (empty when none).
    static std::optional<std::string> GetTableUrl(std::string_view name, std::int64_t version);

    // The version part of a table file name as a number; nothing when it is not a whole number.
    static std::optional<std::int64_t> ParseVersion(std::string_view text);

protected:
    BrivoTableBase() = default;

    // How one table file becomes rows. Parse throws on a bad file and otherwise keeps the rows
    // aside; Publish makes the rows kept by the last good Parse visible.
    struct FileReader {
        std::function<void(std::span<const std::uint8_t> gzipBytes)> parse;
        std::function<void()> publish;
    };

    // The whole load; true when loaded. Throws BrivoTableLoadCancelled as described above.
    bool RunLoad(std::string_view name, std::int64_t version, const CancellationToken& token,
                 const TableSources& sources, const FileReader& reader);

    static void LogLine(std::string_view text) { DebugLogger::Log(text); }

private:
    // `unreadable` names a cached file that is there but could not be read.
    bool ReadFile(std::string_view name, std::int64_t version, const FileReader& reader,
                  std::optional<std::string>& unreadable);
    bool ReadFromStramingAssets(std::string_view name, std::int64_t version, const TableSources& sources,
                                const FileReader& reader);
    // Up to 3 downloads; nothing when the load ended early (cancelled or timed out).
    std::optional<bool> Download(std::string_view name, std::int64_t version, const CancellationToken& token,
                                 const TableSources& sources, const FileReader& reader,
                                 const std::optional<std::string>& unreadableCache);
    // A cached version is written once; only a cached copy that could not be read is replaced.
    static void SaveToCache(std::span<const std::uint8_t> bytes, std::string_view name, std::int64_t version,
                            const TableSources& sources, const std::optional<std::string>& unreadableCache);
    bool Complete(bool loaded, bool publish, std::string_view name, const FileReader& reader);

    static std::mutex& CacheIOLock();

    std::atomic<bool> loaded_{false};
    std::atomic<bool> loadingFailed_{false};
    std::atomic<LoadingLocation> loadedFrom_{LoadingLocation::Network};
    std::mutex callbackMutex_;
    std::function<void(bool)> loadingFinished_;
};

// A table file read by the JSON object mapper; defined in BrivoTableJson.h, which the file that
// loads a mapped table includes. None for the text "null".
template <class W>
std::shared_ptr<W> ReadMappedTableWrapper(const std::string& text);

template <class W>
concept HandReadTableWrapper = requires(const BrivoObjectPtr& data) {
    { W::FromTableData(data) } -> std::convertible_to<std::shared_ptr<W>>;
    { W::TYPE_NAME } -> std::convertible_to<const char*>;
};

template <class T>
class BrivoTable : public BrivoTableBase {
    static_assert(std::is_base_of_v<BrivoTableItem, T>, "table rows derive from BrivoTableItem");

public:
    using ItemMap = std::map<std::int32_t, std::shared_ptr<const T>>;

    BrivoTable() = default;

    // The rows of the last completed load; none before the first.
    std::shared_ptr<const ItemMap> Items() const {
        std::lock_guard lock(itemsMutex_);
        return items_;
    }

    // The row with this id when the table is loaded.
    bool TryGetValue(std::int32_t id, std::shared_ptr<const T>& row) const {
        row.reset();
        if (!Loaded()) return false;
        auto items = Items();
        if (!items) return false;
        auto it = items->find(id);
        if (it == items->end()) return false;
        row = it->second;
        return true;
    }

    // Loads the table on the calling thread (see the file comment); true when loaded. A table
    // that is already loaded stays as it is and gives true.
    template <class W>
    bool LoadNow(std::string_view name, std::int64_t version, const CancellationToken& token,
                 const TableSources& sources = {}) {
        static_assert(std::is_base_of_v<IBrivoTableItemsListWrapper<T>, W>, "W wraps a list of T");
        const TableSources resolved = sources.Resolved();
        auto pending = std::make_shared<std::shared_ptr<ItemMap>>();
        FileReader reader;
        reader.parse = [pending, maxText = resolved.maxTextBytes](std::span<const std::uint8_t> bytes) {
            *pending = ReadGZip<W>(bytes, maxText);
        };
        reader.publish = [this, pending] {
            std::lock_guard lock(itemsMutex_);
            items_ = *pending ? std::shared_ptr<const ItemMap>(std::move(*pending)) : std::make_shared<ItemMap>();
        };
        return RunLoad(name, version, token, resolved, reader);
    }

    // LoadNow on the shared worker pool; the table must outlive the returned future.
    template <class W>
    std::shared_future<bool> LoadAsync(std::string name, std::int64_t version, CancellationToken token,
                                       TableSources sources = {}) {
        auto promise = std::make_shared<std::promise<bool>>();
        std::shared_future<bool> result = promise->get_future().share();
        WorkerPool::Shared().Run([this, promise, name = std::move(name), version, token = std::move(token),
                                  sources = std::move(sources)] {
            try {
                promise->set_value(LoadNow<W>(name, version, token, sources));
            } catch (...) {
                promise->set_exception(std::current_exception());
            }
        });
        return result;
    }

    // Decompresses and reads one table file; throws on any fault of the file.
    template <class W>
    static std::shared_ptr<ItemMap> ReadGZip(std::span<const std::uint8_t> gzipBytes, std::size_t maxTextBytes) {
        GzipResult inflated = Gzip::Decompress(gzipBytes, maxTextBytes);
        if (!inflated.Ok())
            throw std::runtime_error("gzip " + std::string(GzipErrorName(inflated.error)));
        const std::string text = inflated.Text();

        std::shared_ptr<W> wrapper;
        if constexpr (HandReadTableWrapper<W>) {
            LogLine(std::string("[BrivoTable] ") + W::TYPE_NAME);
            wrapper = ParseListWrapper<W>(text, [](const BrivoObjectPtr& data) { return W::FromTableData(data); });
        } else {
            wrapper = ReadMappedTableWrapper<W>(text);
        }

        auto items = std::make_shared<ItemMap>();
        if (wrapper) {
            if (auto rows = wrapper->list()) {
                for (const auto& row : *rows) {
                    if (!row) throw std::invalid_argument("table file holds an absent row");
                    (*items)[row->id] = row;  // a repeated id replaces the earlier row
                }
            }
        }
        return items;
    }

    // Parses the text with the record's own JSON reader and hands the record to the reader.
    template <class W>
    static std::shared_ptr<W> ParseListWrapper(const std::string& text,
                                               const std::function<std::shared_ptr<W>(const BrivoObjectPtr&)>& read) {
        auto result = read(BrivoObject::FromJSONString(text));
        if (!result) LogLine("[BrivoTable] parsed_data is null");
        return result;
    }

private:
    mutable std::mutex itemsMutex_;
    std::shared_ptr<const ItemMap> items_;
};

}  // namespace Corvel::Brivo
