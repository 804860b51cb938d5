#pragma once
// Textures: pictures the scene and the UI show.
//
// - Texture: what every texture has, a name and a size in pixels.
// - Texture2D: a picture held in memory as RGBA pixels (rows from the top down), e.g. a decoded
//   level picture. LoadImage replaces the pixels and the size with those of a JPEG or PNG file.
// - RenderTexture: a target a Camera renders into. The model holds only its size: the pixels
//   belong to whatever draws the scene (the desktop front end renders each camera into it and
//   shows it where a RawImage names it; headless, nothing is drawn).
// Main thread only.

#include "platform/engine/ImageCodec.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Corvel {

class Texture {
public:
    virtual ~Texture() = default;
    std::string name;
    int width = 0;
    int height = 0;
};

class Texture2D : public Texture {
public:
    Texture2D() = default;
    // A blank (black, opaque) picture of the given size; a size below 0 counts as 0.
    Texture2D(int w, int h);
    explicit Texture2D(RgbaImage image);

    // Decodes a JPEG or PNG into this texture, whose size becomes the picture's. On failure the
    // texture is left as it was, false is returned and `error` says why.
    bool LoadImage(std::span<const std::uint8_t> bytes, std::string* error = nullptr,
                   const ImageLimits& limits = {});

    const RgbaImage& Image() const { return image_; }

private:
    RgbaImage image_;
};

class RenderTexture : public Texture {
public:
    RenderTexture(int w, int h, int depthBits = 0);
    int depthBits = 0;  // 0: no depth buffer
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace Corvel
