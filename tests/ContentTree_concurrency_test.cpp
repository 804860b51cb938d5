// The content tree's levels are drawn on several threads at once: each thread's level must come
// out byte for byte as when it is drawn alone.

#include "apps/levelgen/ContentTree.h"
#include "apps/levelgen/LevelGenerator.h"
#include "platform/engine/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

TEST(ContentTreeConcurrency, LevelsDrawnSideBySideAreTheLevelsDrawnAlone) {
    constexpr int kLevels = 6;
    Corvel::TempFolder out;
    std::string error;
    ASSERT_TRUE(LevelGen::WriteContentTree(out.Path(), kLevels, &error)) << error;
    for (int n = 1; n <= kLevels; ++n) {
        const auto alone = LevelGen::GenerateLevel(n);
        ASSERT_TRUE(alone);
        std::ifstream in(out.Path() / LevelGen::CONTENT_PATH / (std::to_string(n) + "_1.jpg"), std::ios::binary);
        const std::vector<std::uint8_t> written{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(written, alone->secondJpeg) << n;
    }
}
