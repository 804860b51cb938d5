#pragma once
// TablesLoader: the loader of a queued set of server tables, and the naming of every table file,
// shared by the loader and the single table.
//
// A pass reads the version index "version.json" from the table host (3 attempts over the base
// addresses, each with one deadline of 1 s and a 500 ms pause after a failure), then loads every
// queued table at the version the index names (0 when it names none) on the worker pool, at most
// 4 at a time. The first table of a pass that does not load stops the pass's other loads; Load
// then runs one more pass without versions. Before the first pass, cached tables older than the
// built-in copy are deleted; after a successful versioned pass, every cached file that is not the
// indexed version of an indexed table is deleted.
//
// Threads: Reset, Add, Load and StopLoading may be called from any thread (the owner uses one).
// A pass runs on the worker pool; its table loads are tasks of their own. Each pass keeps its own
// cancellation, failure flag and version snapshot, so a pass that is stopped and a pass that
// starts after it never mix their results. Reports to analytics hand over to the main thread, so
// the main thread must not block on Load's future.
//
// File names:
//
//   cache folder      <persistent data folder>/BrivoTables
//   cached table      <cache folder>/<version>_<Name>.json.gz     (name case kept)
//   table on the host <base address><version>_<Name>.json.gz
//   built-in table    <version>_<name>.jsongz                      (name lower-cased)
//
// A table name (or version text) that becomes part of a file name must be a plain file name: not
// empty, not "." or "..", and without "/", "\" or NUL. Anything else is refused with a log line, so
// that no name from a server or a file list can point outside the cache folder.
//
// The naming helpers are static and safe from any thread.

#include "backend/tables/BrivoTable.h"
#include "platform/runtime/CancellationToken.h"
#include "platform/runtime/Clock.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Corvel::Brivo {

class TablesLoader {
public:
    static constexpr int MAX_PARALLEL_LOADS = 4;
    static constexpr int VERSION_INDEX_ATTEMPTS = 3;
    static constexpr Clock::Duration VERSION_INDEX_TIMEOUT_MS{1000};
    static constexpr Clock::Duration VERSION_INDEX_RETRY_PAUSE_MS{500};
    static constexpr std::size_t MAX_VERSION_INDEX_BYTES = 1024u * 1024u;

    // Table name (exact case) -> version.
    using VersionMap = std::map<std::string, std::int64_t>;

    // The sources are used for the built-in files, the clock of every time rule and the tables.
    explicit TablesLoader(TableSources sources = {});
    // Stops a running pass; its tasks end on their own, holding what they use.
    ~TablesLoader();
    TablesLoader(const TablesLoader&) = delete;
    TablesLoader& operator=(const TablesLoader&) = delete;

    // Stops a running pass, forgets the versions and empties the queue.
    void Reset();

    // Queues one load of `table` under `name`; W is the list wrapper of the table's file.
    template <class T, class W>
    void Add(std::shared_ptr<BrivoTable<T>> table, std::string name) {
        Enqueue(name, [table = std::move(table), name](std::int64_t version, const CancellationToken& token,
                                                       const TableSources& sources) {
            return table->template LoadNow<W>(name, version, token, sources);
        });
    }

    // Runs the versioned pass and, when it fails, the pass without versions, on the worker pool.
    // True when every queued table loaded in the last pass run.
    std::shared_future<bool> Load();
    // The same on the calling thread (a worker).
    bool LoadNow();

    // Cancels the running pass, if any.
    void StopLoading();

    // The next base address (rotating) followed by "version.json".
    std::string GetVersionsUrl() const;

    // The versions of the last index read; none before one, after Reset and in a fallback pass.
    std::shared_ptr<const VersionMap> Versions() const;

    // The index text as a map; none (logged) for "null" or a "tables" that is not a list. Throws
    // for text that is not JSON, a top level that is not an object, an object without "tables",
    // an entry whose "name" is not text or whose "version" is not a 64-bit integer.
    static std::shared_ptr<VersionMap> ParseVersionsJson(std::string_view text);

    // ---- file names ----

    static constexpr const char* CACHE_FOLDER_NAME = "BrivoTables";
    static constexpr const char* TABLE_FILE_EXTENSION = ".json.gz";
    static constexpr const char* BUILT_IN_FILE_EXTENSION = ".jsongz";
    static constexpr const char* VERSION_INDEX_FILE_NAME = "version.json";

    // The cache folder: BrivoConfig::PersistentDataPath() joined with "BrivoTables".
    static std::string GetCacheDirectoryPath();
    // The full path of a cached table, or nothing (logged) when the name is not a plain file name.
    static std::optional<std::string> GetCachePath(std::string_view tableName, std::int64_t version);
    // "<version>_<Name>.json.gz", the name of a table on the host and in the cache; nothing (logged)
    // for a name that is not a plain file name.
    static std::optional<std::string> GetTableFileName(std::string_view tableName, std::int64_t version);
    // "<version>_<name>.jsongz" with the name lower-cased; nothing (logged) as above.
    static std::optional<std::string> GetBuiltInFileName(std::string_view tableName, std::int64_t version);

    struct NameAndVersion {
        std::string tableName;
        std::string version;  // the text before the first "_", as found
    };
    // Splits a file's name (the folder and, when present, `extension` stripped) at its first "_".
    // Nothing when there is no "_", the name begins with "_", or a part is not a plain file name.
    static std::optional<NameAndVersion> TryExtractNameAndVersion(std::string_view filePath,
                                                                  std::string_view extension);
    // Bool form with out-parameters, for callers that keep the split's three results apart.
    static bool TryExtractNameAndVersion(std::string_view filePath, std::string_view extension,
                                         std::string& tableName, std::string& version);

    // True for a non-empty name other than "." and ".." without "/", "\" or NUL.
    static bool IsPlainFileName(std::string_view name);

private:
    using QueuedLoad = std::function<bool(std::int64_t, const CancellationToken&, const TableSources&)>;
    struct Pass;
    struct State;

    void Enqueue(std::string name, QueuedLoad load);

    std::shared_ptr<State> state_;
};

}  // namespace Corvel::Brivo
