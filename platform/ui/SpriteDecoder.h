#pragma once
// Sprites from picture files: a PNG or JPEG decoded by the engine host's image codec within its
// size limits. A file that does not decode gives nullptr and one error line in the log naming the
// sprite. Safe from any thread (the log is).

#include "platform/engine/ImageCodec.h"
#include "platform/ui/Sprite.h"

#include <cstdint>
#include <span>
#include <string>

namespace Corvel {

class SpriteDecoder {
public:
    static SpritePtr Decode(const std::string& name, std::span<const std::uint8_t> bytes, SpriteBorder border = {});
    static SpritePtr FromImage(const std::string& name, RgbaImage image, SpriteBorder border = {});
};

}  // namespace Corvel
