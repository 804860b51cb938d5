/*
 * Runs the generator and the tree writer for real and judges the results as files, as decoded
 * pictures and as painted scenes. The helpers read files back and check what the game needs from a
 * level's shapes. One test writes a tree of 200 levels to a temporary folder and checks its files
 * and catalogues; others check repeatability, the shipped assets and the kinds of edits. The last
 * one spoils a good level in several ways and expects the self-check to refuse each result.
 */
#include "apps/levelgen/ContentTree.h"
#include "apps/levelgen/LevelGenerator.h"
#include "apps/levelgen/Painter.h"
#include "apps/levelgen/ParallelFor.h"
#include "apps/levelgen/PictureDiff.h"
#include "game/level/ShapeFile.h"
#include "platform/engine/Crypto.h"
#include "platform/engine/ImageCodec.h"
#include "platform/engine/TempFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

using namespace LevelGen;

namespace {

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed
// comparison in the caller. Binary mode keeps line endings as they are on disk.
std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& p) {
    const std::string t = ReadText(p);
    return {t.begin(), t.end()};
}

// What the game requires of one level's three files, checked on the files alone (the pictures'
// decoding and size are the self-check's).
void ExpectPlayableFiles(const std::vector<std::uint8_t>& first, const std::vector<std::uint8_t>& second,
                         const std::string& shapesJson, const std::string& what) {
    EXPECT_EQ(Corvel::SniffImageFormat(first), Corvel::ImageFormat::Jpeg) << what;
    EXPECT_EQ(Corvel::SniffImageFormat(second), Corvel::ImageFormat::Jpeg) << what;
    std::string error;
    const auto shapes = ShapeFile::Read(shapesJson, &error);
    // A fatal assertion leaves only this helper, which must return void for it; the caller goes on
    // with its next level.
    ASSERT_TRUE(shapes) << what << ": " << error;
    EXPECT_GE(shapes->size(), 5u) << what;
    EXPECT_LE(shapes->size(), 7u) << what;
    for (std::size_t i = 0; i < shapes->size(); ++i) {
        const ZoneBox a = ZoneBounds((*shapes)[i]);
        EXPECT_GE(a.x0, 0) << what;
        EXPECT_GE(a.y0, 0) << what;
        EXPECT_LE(a.x1, 800) << what;
        EXPECT_LE(a.y1, 500) << what;
        for (std::size_t j = i + 1; j < shapes->size(); ++j) {
            const ZoneBox b = ZoneBounds((*shapes)[j]);
            // Two boxes are apart if one ends before the other starts on either axis. The
            // comparison is strict, so boxes that touch, one ending at x 100 and the next starting
            // there, fail too.
            EXPECT_TRUE(a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0)
                << what << ": zones " << i << " and " << j << " overlap";
        }
    }
}

}  // namespace

// Two runs of number 7 must agree byte for byte, and number 8 must differ, which a generator that
// ignored its number would fail.
TEST(LevelGenerator, TheSameFileNumberGivesTheSameBytes) {
    const auto a = GenerateLevel(7), b = GenerateLevel(7), other = GenerateLevel(8);
    ASSERT_TRUE(a && b && other);
    EXPECT_EQ(a->firstJpeg, b->firstJpeg);
    EXPECT_EQ(a->secondJpeg, b->secondJpeg);
    EXPECT_EQ(a->shapesJson, b->shapesJson);
    EXPECT_NE(a->firstJpeg, other->firstJpeg);
    EXPECT_NE(a->shapesJson, other->shapesJson);
}

TEST(LevelGenerator, EveryLevelOfAContentTreeIsPlayableAndCatalogued) {
    Corvel::TempFolder out;
    std::string error;
    ASSERT_TRUE(WriteContentTree(out.Path(), 200, &error)) << error;
    const auto root = out.Path() / "vlx" / "5-9c";
    // Compares parsed JSON, so spacing in the file does not matter.
    EXPECT_EQ(nlohmann::json::parse(ReadText(root / "images.json")), (nlohmann::json{{"count", 200}}));
    // The version catalogue sits one folder above the root, where R + "../version.json" finds it.
    EXPECT_EQ(nlohmann::json::parse(ReadText(root / ".." / "version.json")), (nlohmann::json{{"version", CONTENT_VERSION}}));
    const auto hashes = nlohmann::json::parse(ReadText(root / "hashes.json"));
    ASSERT_EQ(hashes.size(), 200u);
    // The self-check of every level's files, side by side; the expectations on this thread.
    std::vector<std::string> selfChecks(200);
    // Each call writes only its own string in `selfChecks`, and the strings are read after the
    // loop has finished.
    ParallelFor(200, [&](int i) {
        const std::string num = std::to_string(i + 1);
        std::string& why = selfChecks[std::size_t(i)];
        // A refusal without a message would look like a pass below, where an empty string means
        // success, so it gets a text of its own.
        if (!SelfCheck(ReadBytes(root / (num + "_0.jpg")), ReadBytes(root / (num + "_1.jpg")),
                       ReadText(root / (num + "_data.json")), &why) && why.empty())
            why = "failed";
    });
    std::set<std::string> distinct;
    for (int n = 1; n <= 200; ++n) {
        const std::string num = std::to_string(n);
        const auto first = ReadBytes(root / (num + "_0.jpg")), second = ReadBytes(root / (num + "_1.jpg"));
        const std::string shapes = ReadText(root / (num + "_data.json"));
        EXPECT_EQ(selfChecks[std::size_t(n - 1)], "") << "level " << num;
        ExpectPlayableFiles(first, second, shapes, "level " + num);
        // Joins the files in the order WriteContentTree does; any other order gives another MD5.
        std::vector<std::uint8_t> all = first;
        all.insert(all.end(), second.begin(), second.end());
        all.insert(all.end(), shapes.begin(), shapes.end());
        EXPECT_EQ(hashes.value(num, ""), Corvel::Md5Hex(all)) << num;
        // Equal first pictures would have equal hashes and collapse into one entry, leaving the
        // set smaller than 200.
        distinct.insert(Corvel::Md5Hex(first));
    }
    EXPECT_EQ(distinct.size(), 200u);  // no two levels share a picture
}

// The files in the assets folder must match fresh output byte for byte, so a change to the scene,
// painter, edits or encoding that alters these levels means writing the built-in files again.
TEST(LevelGenerator, TheBuiltInLevelsAreWhatTheGeneratorMakes) {
    const std::filesystem::path assets = CORVEL_ASSETS_DIR;
    for (int n = 1; n <= BUILTIN_LEVELS; ++n) {
        const auto level = GenerateLevel(n);
        ASSERT_TRUE(level);
        const std::string num = std::to_string(n);
        EXPECT_EQ(ReadBytes(assets / ("img5_" + num + "_0.jpg")), level->firstJpeg) << num;
        EXPECT_EQ(ReadBytes(assets / ("img5_" + num + "_1.jpg")), level->secondJpeg) << num;
        EXPECT_EQ(ReadText(assets / ("json5_" + num + "_data.json")), level->shapesJson) << num;
    }
    EXPECT_EQ(ReadText(assets / "version.json"), VersionJson());
}

// Thirty levels together must show all five kinds of edit; a single level need not.
TEST(LevelGenerator, EditsOfEveryKindEachStayInsideTheirZone) {
    std::set<EditKind> kinds;
    for (int n = 1; n <= 30; ++n) {
        const auto level = GenerateLevel(n);
        ASSERT_TRUE(level);
        ASSERT_GE(level->zones.size(), 5u);
        ASSERT_LE(level->zones.size(), 7u);
        for (const auto& z : level->zones) kinds.insert(z.kind);
        // On the drawn pixels, before JPEG: every zone changed, nothing else at all.
        const auto shapes = ShapeFile::Read(level->shapesJson);
        ASSERT_TRUE(shapes);
        // Repaints both scenes instead of decoding the JPEGs, so the difference outside the zones
        // can be required to be exactly 0.
        const DiffReport report = ComparePictures(Paint(level->first), Paint(level->second), *shapes);
        EXPECT_EQ(report.worstOutside, 0) << n;
        for (int changed : report.changedPerZone) EXPECT_GE(changed, DiffLimits{}.minChangedPixels) << n;
    }
    EXPECT_EQ(kinds, (std::set<EditKind>{EditKind::Recolour, EditKind::Remove, EditKind::Add, EditKind::Move, EditKind::Resize}));
}

// Starts from a level that passes, so each refusal below is due to the one thing changed.
TEST(LevelGenerator, TheSelfCheckRefusesWhatAPlayerWouldNotSee) {
    const auto level = GenerateLevel(4);
    ASSERT_TRUE(level);
    ASSERT_TRUE(SelfCheck(level->firstJpeg, level->secondJpeg, level->shapesJson));
    auto shapes = *ShapeFile::Read(level->shapesJson);

    // A zone moved away from its difference holds no change, and the change is now outside.
    auto moved = shapes;
    const ZoneBox b = ZoneBounds(moved[0]);
    // Shifts the zone by its own height plus 20, up from the lower half and down from the upper,
    // which clears its old place. A zone from y 300 to 360 moves by -80, to 220 to 280.
    const float dy = b.y0 > 250 ? -(b.y1 - b.y0) - 20 : (b.y1 - b.y0) + 20;
    // The path holds x, y pairs, so the odd entries are the y values.
    for (std::size_t i = 1; i < moved[0].path.size(); i += 2) moved[0].path[i] += dy;
    std::string error;
    EXPECT_FALSE(SelfCheck(level->firstJpeg, level->secondJpeg, ShapeFile::Write(moved), &error));
    EXPECT_FALSE(error.empty());

    // A zone dropped: its difference is outside every zone.
    auto fewer = shapes;
    fewer.erase(fewer.begin());
    // Runs only if five zones or more remain, so that the zone count is not what gets refused; a
    // level with just five zones skips it.
    if (fewer.size() >= 5) EXPECT_FALSE(SelfCheck(level->firstJpeg, level->secondJpeg, ShapeFile::Write(fewer)));

    // Two equal pictures hold no difference at all; a picture that does not decode fails.
    EXPECT_FALSE(SelfCheck(level->firstJpeg, level->firstJpeg, level->shapesJson, &error));
    // With no change anywhere the first zone already fails, and the message has to name it.
    EXPECT_NE(error.find("zone 0"), std::string::npos) << error;
    const std::vector<std::uint8_t> junk(100, 7);
    EXPECT_FALSE(SelfCheck(junk, level->secondJpeg, level->shapesJson));
    // A shapes file the game would refuse.
    EXPECT_FALSE(SelfCheck(level->firstJpeg, level->secondJpeg, "[]", &error));
    // Both pictures are good here, so the message must come from the shapes step.
    EXPECT_NE(error.find("shapes file"), std::string::npos);
}
