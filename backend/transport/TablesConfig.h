#pragma once
// The base addresses of the server-table host, taken from the server configuration record
// ("tables_path"), and the rotation through them.
//
// Threads: Init runs on the main thread; GetTablesPath and the readers may be called from table
// loads on worker threads at the same time. The list and the index are guarded by one lock, so a
// reader always sees a whole list and a valid index for it.

#include "backend/record/BrivoObject.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Corvel::Brivo {

class TablesConfig {
public:
    enum class VersionsResolution : std::int32_t { Default = 0, ForceBuiltIn = 1, ForceExternal = 2 };

    // Empties the address list and fills it from "tables_path" (a list of texts): each entry trimmed
    // of surrounding white space and ending in "/". An entry that is not text is skipped with a log
    // line. The index becomes -1, so that the first GetTablesPath(true) gives entry 0.
    static void Init(const BrivoMap& record);

    // The entry at the current index (next = false; the first entry when the index is not valid) or
    // at the following one (next = true, wrapping after the last); nothing for an empty list.
    static std::optional<std::string> GetTablesPath(bool next);

    static std::vector<std::string> TablesUrls();
    static std::int32_t TablesUrlIndex();

    static VersionsResolution Versioning();
    static void SetVersioning(VersionsResolution versioning);
};

}  // namespace Corvel::Brivo
