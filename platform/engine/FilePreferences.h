#pragma once
// Preferences kept in one file of the data folder.
//
// - The file is read when the store is made. A missing file is an empty store. A file that
//   cannot be read or parsed is logged and the store starts empty; a corrupt file is copied aside
//   as <name>.corrupt and left in place until the next successful Save replaces it. A single bad
//   entry is logged and dropped; the others load.
// - Save() writes every value atomically (temporary file, flush, rename) with owner-only
//   permissions, and returns false when that failed; the previous file is then intact.
// - Each value keeps its kind (int, float, string) across a reopen.
//
// File format (JSON):
//   {"format": "corvel-preferences", "version": 1,
//    "values": {"<key>": {"int": 3} | {"float": 0.5} | {"string": "text"} | {"bytes": "<hex>"}}}
// "bytes" holds a string that is not valid UTF-8; a float that is not finite is written as the
// string "nan", "inf" or "-inf".

#include "platform/engine/DataFolder.h"
#include "platform/engine/MemoryPreferences.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

namespace Corvel {

class FilePreferences : public MemoryPreferences {
public:
    static constexpr const char* DEFAULT_FILE_NAME = "preferences.json";
    static constexpr const char* FORMAT_NAME = "corvel-preferences";
    static constexpr int FORMAT_VERSION = 1;

    explicit FilePreferences(std::shared_ptr<DataFolder> folder, std::string fileName = DEFAULT_FILE_NAME);

    bool Save() override;

    const std::string& FileName() const { return fileName_; }
    // Whether the file found at start could not be used (it was kept aside when corrupt).
    bool LoadFailed() const { return loadFailed_; }

    // The text Save() writes for a set of values, and the values read back from one.
    static std::string Serialize(const std::map<std::string, Value>& values);
    // Returns false when the text as a whole is unusable; bad entries are skipped and logged.
    static bool Parse(const std::string& text, std::map<std::string, Value>& values, std::string& error);

private:
    void Load();

    std::shared_ptr<DataFolder> folder_;
    std::string fileName_;
    std::mutex saveMutex_;
    std::atomic<bool> loadFailed_{false};
};

}  // namespace Corvel
