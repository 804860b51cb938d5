#pragma once
// The application's read-only built-in files (configuration defaults, first levels, tables,
// string tables), packed in assets/.
//
// The root is the environment variable CORVEL_ASSETS_DIR when set, else the assets folder the
// program was built with; tests install their own with SetCurrent. Names are relative to the
// root; an empty or absolute name, or one with a ".." part, is refused (reads as absent and is
// logged). List returns the plain files at the root matching a wildcard, sorted by name.
// Safe from any thread.

#include "platform/engine/FileResult.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Corvel {

class BuiltinFiles {
public:
    static constexpr const char* ASSETS_DIR_VARIABLE = "CORVEL_ASSETS_DIR";

    explicit BuiltinFiles(std::filesystem::path root);

    static std::filesystem::path DefaultRoot();
    static std::shared_ptr<BuiltinFiles> Current();
    static void SetCurrent(std::shared_ptr<BuiltinFiles> files);

    const std::filesystem::path& Root() const { return root_; }

    bool Exists(std::string_view name) const;
    // The whole file, or nothing when it is absent, refused or unreadable (Load tells which).
    std::optional<std::vector<std::uint8_t>> Read(std::string_view name) const;
    std::optional<std::string> ReadText(std::string_view name) const;
    FileResult Load(std::string_view name) const;
    std::vector<std::string> List(std::string_view pattern) const;

private:
    std::optional<std::filesystem::path> Resolve(std::string_view name) const;
    std::filesystem::path root_;
};

}  // namespace Corvel
