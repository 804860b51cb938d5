#include "game/app/MenuLogic.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(MenuLogicTest, TheLevelJumpTakesOnlyAWholeNumberOfOneOrMore) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"1", 0},    {"25", 24},         {" 7 ", 6},         {"+3", 2},      {"0", std::nullopt},
        {"-1", std::nullopt}, {"-20", std::nullopt}, {"", std::nullopt}, {"abc", std::nullopt},
        {"4.5", std::nullopt}, {"12x", std::nullopt}, {"99999999999", std::nullopt},
    };
    for (const auto& [typed, target] : cases) EXPECT_EQ(MenuLogic::SkipLevelsTarget(typed), target) << '"' << typed << '"';
}

}  // namespace
