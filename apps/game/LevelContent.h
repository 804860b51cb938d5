#pragma once
// LevelContent: what the level view shows of one level: its two pictures and its shapes, read
// from the application's built-in files under the level cache names ("img5_<n>_0.jpg",
// "img5_<n>_1.jpg", "json5_<n>_data.json" for file number n).

#include "game/level/Shape.h"
#include "platform/engine/BuiltinFiles.h"
#include "platform/engine/Texture.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct LevelContent {
    int fileNumber = 1;
    std::array<std::shared_ptr<Corvel::Texture2D>, 2> pictures;
    std::vector<Shape> shapes;

    // nullopt with `error` naming the file that is missing or broken.
    static std::optional<LevelContent> LoadBuiltin(const Corvel::BuiltinFiles& files, int fileNumber, std::string& error);
};
