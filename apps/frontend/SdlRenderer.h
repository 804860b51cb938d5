#pragma once
// SdlRenderer: executes a DrawList on an SDL renderer (the window's, or the software renderer of
// the screenshot mode: the same calls either way). It keeps a texture per sprite, picture and
// render texture it has seen, and per line of text, and lets go of those no frame has used for a
// while. Main thread only.

#include "apps/frontend/DrawList.h"
#include "apps/frontend/SdlFonts.h"
#include "platform/engine/ImageCodec.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>

struct SDL_Renderer;
struct SDL_Texture;

namespace Corvel {

class SdlRenderer {
public:
    SdlRenderer(SDL_Renderer* renderer, SdlFonts& fonts);
    ~SdlRenderer();
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // Clears the window to `background` and draws the list.
    void Execute(const DrawList& list, Color background = {0.08f, 0.09f, 0.12f, 1});
    // The window's pixels as drawn so far.
    RgbaImage ReadPixels() const;

private:
    struct Cached {
        SDL_Texture* texture = nullptr;
        std::int64_t lastUsed = 0;
        std::weak_ptr<const void> owner;  // the model's object the texture was made from
        int width = 0, height = 0;
        bool opaque = false;  // every pixel fully opaque: drawn without blending when not faded
    };

    SDL_Texture* TextureFor(const TextureRef& ref, int& width, int& height, bool& opaque);
    // A texture in the renderer's own pixel format (the software blitter then copies rows as they
    // are); `opaque` says whether every pixel is.
    SDL_Texture* Upload(const std::uint8_t* rgba, int width, int height, bool& opaque);
    void Draw(const ImageCommand& image);
    void Draw(const MeshCommand& mesh);
    void Draw(const TextCommand& text);
    void Draw(const LineCommand& line);
    void Draw(const ClipCommand& clip);
    void Draw(const TargetCommand& target);
    void Triangles(SDL_Texture* texture, const std::vector<Vertex>& vertices);
    void Evict();

    SDL_Renderer* renderer_;
    SdlFonts& fonts_;
    SDL_Texture* white_ = nullptr;
    std::int64_t frame_ = 0;
    std::map<const void*, Cached> images_;
    std::map<std::tuple<std::string, int, std::string>, Cached> texts_;
};

}  // namespace Corvel
