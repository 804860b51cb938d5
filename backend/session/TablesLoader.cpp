/*
 * Builds and takes apart the file names of server tables for the cache, the host and the built-in
 * set. Names going into a file name and parts split out of one pass the same plain-name check, and
 * a refusal is logged and returned as an empty result. No state is kept here, so the functions can
 * be called in any order.
 */
#include "backend/session/TablesLoader.h"

#include "backend/transport/BrivoConfig.h"
#include "platform/engine/EngineLog.h"

#include <algorithm>
#include <filesystem>

namespace Corvel::Brivo {

namespace {

// The name as it can be shown in a log line: control characters (NUL included) become "?".
std::string Printable(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed and would
        // turn into "?" too.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return out;
}

bool CheckTableName(std::string_view tableName) {
    if (TablesLoader::IsPlainFileName(tableName)) return true;
    EngineLog::Warning("[TablesLoader] Refused table name \"" + Printable(tableName) + "\": not a plain file name");
    return false;
}

// Changes ASCII letters only and ignores the locale, so the result is the same on every device.
std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c); });
    return out;
}

}  // namespace

bool TablesLoader::IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The explicit length 3 keeps the NUL in the search set; a view built from the bare literal
    // would end before it.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

std::string TablesLoader::GetCacheDirectoryPath() {
    return (std::filesystem::path(BrivoConfig::PersistentDataPath()) / CACHE_FOLDER_NAME).string();
}

// Version 12 of "Items" gives "12_Items.json.gz". The version is not range-checked.
std::optional<std::string> TablesLoader::GetTableFileName(std::string_view tableName, std::int64_t version) {
    if (!CheckTableName(tableName)) return std::nullopt;
    return std::to_string(version) + "_" + std::string(tableName) + TABLE_FILE_EXTENSION;
}

std::optional<std::string> TablesLoader::GetCachePath(std::string_view tableName, std::int64_t version) {
    auto fileName = GetTableFileName(tableName, version);
    if (!fileName) return std::nullopt;
    return (std::filesystem::path(GetCacheDirectoryPath()) / *fileName).string();
}

std::optional<std::string> TablesLoader::GetBuiltInFileName(std::string_view tableName, std::int64_t version) {
    if (!CheckTableName(tableName)) return std::nullopt;
    return std::to_string(version) + "_" + Lower(tableName) + BUILT_IN_FILE_EXTENSION;
}

std::optional<TablesLoader::NameAndVersion> TablesLoader::TryExtractNameAndVersion(std::string_view filePath,
                                                                                   std::string_view extension) {
    // The file's own name: everything after the last folder separator.
    const std::size_t slash = filePath.rfind('/');
    std::string_view name = slash == std::string_view::npos ? filePath : filePath.substr(slash + 1);
    if (!extension.empty() && name.size() >= extension.size() && name.ends_with(extension))
        name.remove_suffix(extension.size());

    // Splitting at the first "_" lets table names contain more of them:
    // "tables/12_Shop_Items.json.gz" gives version "12" and name "Shop_Items".
    const std::size_t split = name.find('_');
    if (split == std::string_view::npos || split == 0) return std::nullopt;
    NameAndVersion result{std::string(name.substr(split + 1)), std::string(name.substr(0, split))};
    // Only "/" was treated as a folder separator above, so a backslash is still in one of the
    // parts and is caught here. So is an empty name, as in "5_.json.gz".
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
        // On failure both outputs are emptied, so a caller does not go on with values from an
        // earlier call.
        tableName.clear();
        version.clear();
        return false;
    }
    tableName = std::move(result->tableName);
    version = std::move(result->version);
    return true;
}

}  // namespace Corvel::Brivo
