#pragma once
// TablesLoader: the server-table loader. This file holds the naming of every table file, shared by
// the loader and the single table:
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
// All helpers are static and safe from any thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Corvel::Brivo {

class TablesLoader {
public:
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
};

}  // namespace Corvel::Brivo
