/*
 * Creates and fills textures, copying the size of the pixel buffer into the public width and
 * height each time the buffer is set.
 */
#include "platform/engine/Texture.h"

#include <algorithm>

namespace Corvel {

Texture2D::Texture2D(int w, int h) {
    image_.width = std::max(0, w);
    image_.height = std::max(0, h);
    // Widened before multiplying, since 30000 x 30000 x 4 does not fit in an int.
    image_.pixels.assign(static_cast<std::size_t>(image_.width) * static_cast<std::size_t>(image_.height) * 4, 0);
    // Alpha is the fourth byte of a pixel; left at 0 the picture would be transparent.
    for (std::size_t i = 3; i < image_.pixels.size(); i += 4) image_.pixels[i] = 255;
    width = image_.width;
    height = image_.height;
}

Texture2D::Texture2D(RgbaImage image) : image_(std::move(image)) {
    width = image_.width;
    height = image_.height;
}

bool Texture2D::LoadImage(std::span<const std::uint8_t> bytes, std::string* error, const ImageLimits& limits) {
    // Decoded into a separate image, so image_ is touched only after success.
    auto decoded = DecodeImage(bytes, error, limits);
    if (!decoded) return false;
    image_ = std::move(*decoded);
    width = image_.width;
    height = image_.height;
    return true;
}

RenderTexture::RenderTexture(int w, int h, int depth) : depthBits(std::max(0, depth)) {
    width = std::max(0, w);
    height = std::max(0, h);
}

}  // namespace Corvel
