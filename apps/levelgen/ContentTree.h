#pragma once
// ContentTree: writes generated levels where the game reads them.
//
// - Built-in files (the application's assets/): levels 1 to BUILTIN_LEVELS under their cache
//   names "img5_<n>_0.jpg", "img5_<n>_1.jpg", "json5_<n>_data.json", and "version.json".
// - A content tree for the content host: under <out>/vlx/5-9c/ (a content root R) the files
//   "<n>_0.jpg", "<n>_1.jpg", "<n>_data.json" for n = 1..count, "images.json" {"count": count} and
//   "hashes.json" {"<n>": MD5 of the level's three files}; the version catalogue at
//   R + "../version.json" ({"version": CONTENT_VERSION}).
// Writes replace existing files. Failures are reported in `error` and stop the writing.

#include <filesystem>
#include <functional>
#include <string>

namespace LevelGen {

constexpr int BUILTIN_LEVELS = 3;
constexpr int CONTENT_VERSION = 1;
constexpr const char* CONTENT_PATH = "vlx/5-9c";

// The JSON text of the version catalogue.
std::string VersionJson();

bool WriteBuiltinLevels(const std::filesystem::path& assetsDir, std::string* error = nullptr);

// `progress` (optional) hears each file number once its level is written.
bool WriteContentTree(const std::filesystem::path& outDir, int count, std::string* error = nullptr,
                      const std::function<void(int)>& progress = {});

}  // namespace LevelGen
