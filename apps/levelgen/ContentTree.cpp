/*
 * Writes generated levels to disk in two layouts: a few flat-named levels for the assets folder,
 * and a numbered tree with catalogues for a host. Both paths make the folder first, then send each
 * file through the same Write helper, which reports a failure in `error`, and stop at the first
 * one that fails. The tree is generated in parallel into memory, then written and hashed in number
 * order on the calling thread. The catalogues go last, so they are written only once every level's
 * files are on disk.
 */
#include "apps/levelgen/ContentTree.h"

#include "apps/levelgen/LevelGenerator.h"
#include "apps/levelgen/ParallelFor.h"
#include "platform/engine/Crypto.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <optional>
#include <vector>

namespace LevelGen {

namespace {

// The stream is checked once, after close, because buffered bytes may only reach the disk then. A
// failed open also ends up here, since the failure state stays set through write and close.
bool Write(const std::filesystem::path& path, const void* data, std::size_t size, std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (out) return true;
    if (error) *error = "cannot write " + path.string();
    return false;
}

bool Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes, std::string* error) {
    return Write(path, bytes.data(), bytes.size(), error);
}

bool Write(const std::filesystem::path& path, const std::string& text, std::string* error) {
    return Write(path, text.data(), text.size(), error);
}

// Judges by the error code and not by the return value: create_directories returns false for a
// folder that already exists, which is no failure here.
bool MakeFolder(const std::filesystem::path& dir, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!ec) return true;
    if (error) *error = "cannot make " + dir.string() + ": " + ec.message();
    return false;
}

}  // namespace

std::string VersionJson() { return nlohmann::ordered_json{{"version", CONTENT_VERSION}}.dump(); }

bool WriteBuiltinLevels(const std::filesystem::path& dir, std::string* error) {
    if (!MakeFolder(dir, error)) return false;
    for (int n = 1; n <= BUILTIN_LEVELS; ++n) {
        auto level = GenerateLevel(n, error);
        if (!level) return false;
        const std::string num = std::to_string(n);
        if (!Write(dir / ("img5_" + num + "_0.jpg"), level->firstJpeg, error) ||
            !Write(dir / ("img5_" + num + "_1.jpg"), level->secondJpeg, error) ||
            !Write(dir / ("json5_" + num + "_data.json"), level->shapesJson, error))
            return false;
    }
    return Write(dir / "version.json", VersionJson(), error);
}

bool WriteContentTree(const std::filesystem::path& outDir, int count, std::string* error,
                      const std::function<void(int)>& progress) {
    const std::filesystem::path root = outDir / CONTENT_PATH;
    if (!MakeFolder(root, error)) return false;
    // Levels are independent: draw them side by side, then write them in order.
    std::vector<std::optional<GeneratedLevel>> levels(static_cast<std::size_t>(std::max(0, count)));
    std::vector<std::string> errors(levels.size());
    // Each call touches only its own slots, so the two vectors need no lock; they must keep their
    // size while this runs. Index 0 holds level 1.
    ParallelFor(count, [&](int i) { levels[std::size_t(i)] = GenerateLevel(i + 1, &errors[std::size_t(i)]); });
    nlohmann::ordered_json hashes = nlohmann::ordered_json::object();
    for (int n = 1; n <= count; ++n) {
        const auto& level = levels[std::size_t(n - 1)];
        if (!level) {
            if (error) *error = errors[std::size_t(n - 1)];
            return false;
        }
        const std::string num = std::to_string(n);
        if (!Write(root / (num + "_0.jpg"), level->firstJpeg, error) ||
            !Write(root / (num + "_1.jpg"), level->secondJpeg, error) ||
            !Write(root / (num + "_data.json"), level->shapesJson, error))
            return false;
        // The hash covers first picture, second picture and shapes text joined in this order; a
        // reader must join them the same way to get the same MD5.
        std::vector<std::uint8_t> all = level->firstJpeg;
        all.insert(all.end(), level->secondJpeg.begin(), level->secondJpeg.end());
        all.insert(all.end(), level->shapesJson.begin(), level->shapesJson.end());
        hashes[num] = Corvel::Md5Hex(all);
        if (progress) progress(n);
    }
    // The && chain stops at the first failed write. The parent of <out>/vlx/5-9c is <out>/vlx,
    // where version.json goes.
    return Write(root / "images.json", nlohmann::ordered_json{{"count", count}}.dump(), error) &&
           Write(root / "hashes.json", hashes.dump(), error) &&
           Write(root.parent_path() / "version.json", VersionJson(), error);
}

}  // namespace LevelGen
