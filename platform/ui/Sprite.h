#pragma once
// Sprite: a picture the UI shows: a name, a pixel size, a pivot and, when decoded, RGBA pixels.

#include "platform/ui/Vector2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Corvel {

struct Sprite {
    std::string name;
    int width = 0, height = 0;
    Vector2 pivot{0.5f, 0.5f};
    std::shared_ptr<const std::vector<std::uint8_t>> rgba;  // width x height x 4, or null
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace Corvel
