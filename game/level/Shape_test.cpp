/*
 * Checks the path from file text to polygon: ExtractPoints on hand-made paths, ShapeFile::Read on
 * good and bad text, and Write by reading its output back. The bad inputs sit in tables whose
 * expected text is only a fragment of the error, so the wording around it may change. A last test
 * covers the starting records of LevelProcessInfo.
 */
#include "game/level/LevelProcessInfo.h"
#include "game/level/Shape.h"
#include "game/level/ShapeFile.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// Puts the shape under test first and adds four valid ones, which just reaches MIN_SHAPES. A
// refusal therefore comes from the first shape and not from the count.
std::string FiveShapes(const std::string& firstShape) {
    std::string out = "[" + firstShape;
    for (int i = 0; i < 4; ++i) out += R"(,{"x":1,"y":2,"width":3,"height":4,"path":[0,0,10,0,10,10]})";
    return out + "]";
}

}  // namespace

TEST(Shape, ExtractPointsFlipsYAndTruncatesTowardZero) {
    struct Case {
        std::vector<float> path;
        std::vector<PointModel> points;
    };
    // As y, -huge saturates to -2147483648; 500 minus that is 2147484148, which saturates again to
    // the integer maximum.
    const float huge = std::numeric_limits<float>::max();
    // In the third case 20.9 is truncated to 20 before the flip, giving 480; flipping first would
    // give 479.1 and then 479. Likewise -0.5 becomes 0 and lands at 500.
    const Case cases[] = {
        {{100, 0}, {{100, 500}}},  // the upper edge of the file is the upper edge of the picture
        {{0, 500, 800, 250}, {{0, 0}, {800, 250}}},
        {{10.9f, 20.9f, -3.7f, -0.5f}, {{10, 480}, {-3, 500}}},
        {{5, 5, 6, 6, 5, 5}, {{5, 495}, {6, 494}, {5, 495}}},  // no de-duplication
        {{1, 2, 3}, {{1, 498}}},                               // the unpaired value is never read
        {{}, {}},
        // Beyond the integer range: saturated, not undefined.
        {{huge, -huge}, {{std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::max()}}},
    };
    for (const auto& c : cases) {
        Shape s;
        s.path = c.path;
        s.ExtractPoints();
        EXPECT_EQ(s.points, c.points);
    }
}

TEST(ShapeFile, ReadsAPlayableFileAndNumbersItsShapes) {
    // The width 30.9 checks truncation, and the extra keys "index" and "hasFinded" must have no
    // effect: the shape still gets index 0 and starts as not found.
    const auto shapes = ShapeFile::Read(FiveShapes(R"({"x":-5,"y":7,"width":30.9,"height":40,"path":[1,2.5,3,4],"index":9,"hasFinded":true})"));
    ASSERT_TRUE(shapes);
    ASSERT_EQ(shapes->size(), 5u);
    const Shape& s = (*shapes)[0];
    EXPECT_EQ(s.x, -5);
    EXPECT_EQ(s.y, 7);
    EXPECT_EQ(s.width, 30);
    EXPECT_EQ(s.height, 40);
    EXPECT_EQ(s.path, (std::vector<float>{1, 2.5f, 3, 4}));
    EXPECT_TRUE(s.points.empty());
    EXPECT_FALSE(s.hasFinded);  // run state never comes from the file
    for (int i = 0; i < 5; ++i) EXPECT_EQ((*shapes)[static_cast<std::size_t>(i)].index, i);

    // What Write gives reads back the same.
    const auto again = ShapeFile::Read(ShapeFile::Write(*shapes));
    // The path holds 2.5 beside whole numbers, so both ways Write stores a value are covered.
    ASSERT_TRUE(again);
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ((*again)[i].path, (*shapes)[i].path);
        EXPECT_EQ((*again)[i].x, (*shapes)[i].x);
        EXPECT_EQ((*again)[i].height, (*shapes)[i].height);
    }
}

TEST(ShapeFile, RefusesFilesThatCannotBePlayed) {
    struct Case {
        std::string text;
        std::string why;
    };
    // Each element is acceptable by itself, so only the count can cause the refusal.
    const std::string four = R"([{"path":[]},{"path":[]},{"path":[]},{"path":[]}])";
    // -3e38 still fits a float, so it is the MAX_COORDINATE limit that refuses it; 100001 is just
    // one unit beyond that limit.
    const Case cases[] = {
        {"not json", "not JSON"},
        {R"({"array":[]})", "not an array"},
        {"[]", "empty"},
        {four, "fewer than 5"},
        {FiveShapes("7"), "not an object"},
        {FiveShapes(R"({"path":[1,2,3]})"), "odd number"},
        {FiveShapes(R"({"path":[1,1e400]})"), "not JSON"},  // beyond a double
        {FiveShapes(R"({"path":[1,100001]})"), "not finite or out of range"},
        {FiveShapes(R"({"path":[-3e38,0]})"), "not finite or out of range"},
        {FiveShapes(R"({"path":[1,"2"]})"), "not a number"},
        {FiveShapes(R"({"path":{"x":1}})"), "not an array"},
        {FiveShapes(R"({"x":3e9})"), "\"x\" is out of range"},
        {FiveShapes(R"({"height":-1e300})"), "\"height\" is out of range"},
        {FiveShapes(R"({"width":"wide"})"), "\"width\" is not a number"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ShapeFile::Read(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.text << " -> " << error;
    }
    // Five shapes whose paths are empty are accepted (such a zone is simply never hit).
    EXPECT_TRUE(ShapeFile::Read(R"([{},{},{},{},{}])"));
}

// A negative count gives an empty list. The item with three different values shows which
// constructor argument fills which field.
TEST(LevelProcessInfo, StartsWithOneUnwrittenRecordPerShape) {
    const LevelProcessInfo info(3);
    EXPECT_EQ(info.levelProcessInfo, std::vector<ZoneItem>(3, ZoneItem(-1, -1, -1)));
    EXPECT_TRUE(LevelProcessInfo(-2).levelProcessInfo.empty());
    const ZoneItem item(4, 12, 1);
    EXPECT_EQ(item.zoneInd, 4);
    EXPECT_EQ(item.zoneTime, 12);
    EXPECT_EQ(item.zoneHint, 1);
}
