#include "platform/ui/SpriteDecoder.h"

#include "platform/runtime/EngineLog.h"

namespace Corvel {

SpritePtr SpriteDecoder::Decode(const std::string& name, std::span<const std::uint8_t> bytes, SpriteBorder border) {
    std::string error;
    auto image = DecodeImage(bytes, &error);
    if (!image) {
        EngineLog::Error("[Sprite] " + name + ": " + error);
        return nullptr;
    }
    return FromImage(name, std::move(*image), border);
}

SpritePtr SpriteDecoder::FromImage(const std::string& name, RgbaImage image, SpriteBorder border) {
    if (image.Empty()) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->name = name;
    sprite->width = image.width;
    sprite->height = image.height;
    sprite->rgba = std::make_shared<const std::vector<std::uint8_t>>(std::move(image.pixels));
    sprite->border = border;
    return sprite;
}

}  // namespace Corvel
