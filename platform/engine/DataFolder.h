#pragma once
// The application's persistent data folder (caches, the preferences file, downloaded files).
//
// - The root comes from the environment variable CORVEL_DATA_DIR, else ~/.local/share/corvel;
//   the host or a test installs another with SetCurrent (tests use a temporary folder).
// - Names are relative to the root and may contain sub-folders ("BrivoTables/5_ChampTour.json.gz");
//   an empty name, an absolute one, or one with a ".." part is refused (InvalidName), so that no
//   name from outside can reach a file beyond the folder.
// - Reads tell a missing file (NotFound) apart from one that could not be read (IoError).
// - Writes are atomic: the data goes to a temporary file beside the target, is flushed to disk
//   and renamed over the target, so a failed or interrupted write leaves the old file intact.
//   Parent folders are created as needed. OwnerOnly writes get permissions 0600.
// - A test can make writes fail with SetWriteHook (the no-space path).
// Safe from any thread; two writers of the same name end with one of the two contents.

#include "platform/engine/FileResult.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace Corvel {

class DataFolder {
public:
    static constexpr const char* DATA_DIR_VARIABLE = "CORVEL_DATA_DIR";

    enum class Access { Default, OwnerOnly };

    // Called with the target path before a write's data is complete; returning false makes the
    // write fail as if the disk were full.
    using WriteHook = std::function<bool(const std::filesystem::path& target)>;

    explicit DataFolder(std::filesystem::path root);

    static std::filesystem::path DefaultRoot();
    static std::shared_ptr<DataFolder> Current();
    static void SetCurrent(std::shared_ptr<DataFolder> folder);

    const std::filesystem::path& Root() const { return root_; }

    // The full path of a name inside the folder, or nothing when the name is refused.
    std::optional<std::filesystem::path> Resolve(std::string_view name) const;

    bool Exists(std::string_view name) const;
    FileResult Read(std::string_view name) const;
    FileStatus Write(std::string_view name, std::span<const std::uint8_t> data, Access access = Access::Default) const;
    FileStatus WriteText(std::string_view name, std::string_view text, Access access = Access::Default) const;
    // NotFound when there was nothing to delete.
    FileStatus Delete(std::string_view name) const;
    // The plain files of a sub-folder ("" for the root) whose names match a wildcard pattern.
    // A missing sub-folder is NotFound.
    ListResult List(std::string_view folder, std::string_view pattern = "*") const;

    void SetWriteHook(WriteHook hook);

    // Path-level forms for callers that already hold a full path.
    static FileResult ReadFile(const std::filesystem::path& path);
    static FileStatus WriteFileAtomically(const std::filesystem::path& path, std::span<const std::uint8_t> data,
                                          Access access = Access::Default, const WriteHook& hook = {},
                                          std::string* error = nullptr);

private:
    std::filesystem::path root_;
    mutable std::mutex mutex_;
    WriteHook hook_;
};

}  // namespace Corvel
