#pragma once
// Sprite: a picture the UI shows: a name, a pixel size, a pivot and, when decoded, RGBA pixels
// (rows from the top down). The border (in pixels) is the frame a sliced image keeps unstretched.

#include "platform/ui/Vector2.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Corvel {

struct SpriteBorder {
    float left = 0, bottom = 0, right = 0, top = 0;
    friend bool operator==(SpriteBorder, SpriteBorder) = default;
};

struct Sprite {
    std::string name;
    int width = 0, height = 0;
    Vector2 pivot{0.5f, 0.5f};
    std::shared_ptr<const std::vector<std::uint8_t>> rgba;  // width x height x 4, or null
    SpriteBorder border;
};

using SpritePtr = std::shared_ptr<const Sprite>;

}  // namespace Corvel
