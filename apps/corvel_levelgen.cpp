// corvel-levelgen: writes the game's own level content.
//
//   corvel-levelgen assets <dir>            levels 1-3 and "version.json" as built-in files
//   corvel-levelgen tree <dir> [count]      a content tree of `count` levels (default 200)
//   corvel-levelgen png <dir> <n>           level n's two pictures as PNG, with its zones outlined
//                                           on a third, for looking at them

#include "apps/levelgen/ContentTree.h"
#include "apps/levelgen/LevelGenerator.h"
#include "apps/levelgen/Painter.h"
#include "platform/engine/ImageCodec.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: corvel-levelgen assets <dir> | tree <dir> [count] | png <dir> <n>\n");
    return 2;
}

// The whole text must be a number from 1 to 100000: "12x" fails because parsing stops before its
// end, and "+5" or " 5" because from_chars takes neither sign nor space. A rejected number such as
// 0 may already be in `out`.
bool ParseCount(std::string_view text, int& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out >= 1 && out <= 100000;
}

// Draws the zone's box in magenta, one pixel wide.
void Outline(Corvel::RgbaImage& image, const LevelGen::Zone& zone) {
    // Corners are cut to whole pixels and both ends are drawn; `put` drops pixels beyond the
    // picture, so a box may reach over the edge.
    const auto& b = zone.box;
    auto put = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
        // Four bytes per pixel, row by row: in a picture 100 wide, (5, 2) starts at byte (2 * 100
        // + 5) * 4 = 820. The fourth byte, alpha, stays as painted.
        std::uint8_t* p = &image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4];
        p[0] = 255;
        p[1] = 0;
        p[2] = 255;
    };
    for (int x = int(b.x0); x <= int(b.x1); ++x) {
        put(x, int(b.y0));
        put(x, int(b.y1));
    }
    for (int y = int(b.y0); y <= int(b.y1); ++y) {
        put(int(b.x0), y);
        put(int(b.x1), y);
    }
}

bool WritePng(const std::string& path, const Corvel::RgbaImage& image) {
    const auto png = Corvel::EncodePng(image);
    // If the file cannot be opened the stream is already in a failed state, the write does nothing
    // and the result is false.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return Usage();
    const std::string_view command = argv[1];
    const std::string dir = argv[2];
    std::string error;
    // A known command with the wrong number of arguments matches none of the branches and ends in
    // the usage text with status 2.
    if (command == "assets" && argc == 3) {
        if (!LevelGen::WriteBuiltinLevels(dir, &error)) {
            std::fprintf(stderr, "corvel-levelgen: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (command == "tree" && argc <= 4) {
        int count = 200;
        // Without a fourth argument the default of 200 stands.
        if (argc == 4 && !ParseCount(argv[3], count)) return Usage();
        if (!LevelGen::WriteContentTree(dir, count, &error)) {
            std::fprintf(stderr, "corvel-levelgen: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    if (command == "png" && argc == 4) {
        int n = 0;
        if (!ParseCount(argv[3], n)) return Usage();
        auto level = LevelGen::GenerateLevel(n, &error);
        if (!level) {
            std::fprintf(stderr, "corvel-levelgen: %s\n", error.c_str());
            return 1;
        }
        // Level 12 in folder `out` becomes out/level12_0.png and its siblings. The folder must
        // exist, as opening a file does not create one.
        const std::string stem = dir + "/level" + std::to_string(n);
        auto first = LevelGen::Paint(level->first);
        auto second = LevelGen::Paint(level->second);
        // A copy, so the outlines do not show up in the second picture.
        auto marked = second;
        for (const auto& z : level->zones) Outline(marked, z);
        // Stops at the first failure; pictures written before it stay on disk.
        if (!WritePng(stem + "_0.png", first) || !WritePng(stem + "_1.png", second) ||
            !WritePng(stem + "_zones.png", marked)) {
            std::fprintf(stderr, "corvel-levelgen: cannot write %s\n", stem.c_str());
            return 1;
        }
        for (const auto& z : level->zones)
            std::printf("%s %.0f,%.0f %.0fx%.0f\n", LevelGen::EditName(z.kind), z.box.x0, z.box.y0, z.box.Width(),
                        z.box.Height());
        std::printf("attempts %d\n", level->attempts);
        return 0;
    }
    return Usage();
}
