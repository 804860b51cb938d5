/*
 * Reads files below one root folder and reports failures as statuses or empty results. Each access
 * by name passes through Resolve, which applies the data folder's name rules; Read and ReadText
 * are thin layers over Load, so refusals and read errors are logged in one place. List goes
 * through the root folder itself and needs no name check. The shared instance lives in
 * CurrentSlot.
 */
#include "platform/engine/BuiltinFiles.h"

#include "platform/engine/DataFolder.h"
#include "platform/runtime/EngineLog.h"
#include "platform/engine/Wildcard.h"
#include "platform/runtime/SharedInstance.h"

#include <algorithm>
#include <cstdlib>

#ifndef CORVEL_DEFAULT_ASSETS_DIR
// A relative fallback, taken from the working directory when the build defines no folder.
#define CORVEL_DEFAULT_ASSETS_DIR "assets"
#endif

namespace Corvel {

namespace {
SharedInstance<BuiltinFiles>& CurrentSlot() {
    static SharedInstance<BuiltinFiles> slot(
        [] { return std::make_shared<BuiltinFiles>(BuiltinFiles::DefaultRoot()); });
    return slot;
}
}  // namespace

BuiltinFiles::BuiltinFiles(std::filesystem::path root) : root_(std::move(root)) {}

std::filesystem::path BuiltinFiles::DefaultRoot() {
    // An empty variable counts as unset.
    if (const char* dir = std::getenv(ASSETS_DIR_VARIABLE); dir && *dir) return dir;
    return CORVEL_DEFAULT_ASSETS_DIR;
}

std::shared_ptr<BuiltinFiles> BuiltinFiles::Current() { return CurrentSlot().Get(); }

void BuiltinFiles::SetCurrent(std::shared_ptr<BuiltinFiles> files) { CurrentSlot().Set(std::move(files)); }

std::optional<std::filesystem::path> BuiltinFiles::Resolve(std::string_view name) const {
    // Same rules as the data folder.
    return DataFolder(root_).Resolve(name);
}

// The error_code overload keeps a file system error from throwing; a folder or a failed check
// gives false.
bool BuiltinFiles::Exists(std::string_view name) const {
    auto path = Resolve(name);
    std::error_code ec;
    return path && std::filesystem::is_regular_file(*path, ec);
}

FileResult BuiltinFiles::Load(std::string_view name) const {
    auto path = Resolve(name);
    if (!path) {
        EngineLog::Warning("[BuiltinFiles] refused file name: " + std::string(name));
        return {FileStatus::InvalidName, {}, "refused file name: " + std::string(name)};
    }
    auto result = DataFolder::ReadFile(*path);
    // A missing file is not logged here, since callers may probe for optional files; the status
    // still tells them.
    if (result.status == FileStatus::IoError) EngineLog::Warning("[BuiltinFiles] " + result.error);
    return result;
}

std::optional<std::vector<std::uint8_t>> BuiltinFiles::Read(std::string_view name) const {
    auto result = Load(name);
    if (!result.Ok()) return std::nullopt;
    return std::move(result.bytes);
}

std::optional<std::string> BuiltinFiles::ReadText(std::string_view name) const {
    auto result = Load(name);
    if (!result.Ok()) return std::nullopt;
    return result.Text();
}

std::vector<std::string> BuiltinFiles::List(std::string_view pattern) const {
    std::vector<std::string> names;
    std::error_code ec;
    // Moves on with increment(ec) because ++ could throw. An error ends the loop, and the names
    // found so far are still returned.
    for (std::filesystem::directory_iterator it(root_, ec), end; !ec && it != end; it.increment(ec)) {
        // Has its own error code, so one entry whose type cannot be read is skipped without ending
        // the listing.
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc)) continue;
        auto name = it->path().filename().string();
        if (WildcardMatch(pattern, name)) names.push_back(std::move(name));
    }
    if (ec) EngineLog::Warning("[BuiltinFiles] cannot list " + root_.string() + ": " + ec.message());
    // Directory order is unspecified. The sort compares text, so "12_x" comes before "5_x".
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace Corvel
