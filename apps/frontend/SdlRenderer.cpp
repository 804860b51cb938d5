/*
 * Plays a DrawList into an SDL renderer. Execute clears the window, sends each command in list
 * order to the matching Draw overload, then drops old textures. Clip and target commands change
 * renderer state that the commands after them draw under, so the order of the list matters. Images
 * and meshes get their textures from TextureFor, text from a second cache keyed by its content;
 * both stamp entries with the frame counter that Evict reads. ReadPixels fetches the result
 * afterwards.
 */
#include "apps/frontend/SdlRenderer.h"

#include "platform/runtime/EngineLog.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Corvel {

namespace {

// Textures no frame has drawn for this many frames are let go.
constexpr std::int64_t kEvictAfterFrames = 120;

// Values outside 0 to 1 are clamped before scaling, so the cast cannot wrap: 1.2 gives 255, and
// 0.5 gives 127.5, rounded to 128.
Uint8 Byte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

SDL_Color ToSdl(Color c) { return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)}; }

bool Near(float a, float b) { return std::abs(a - b) < 0.01f; }

// An upright rectangle: upper-left, upper-right, lower-right, lower-left in window order.
bool Upright(const Quad& q) {
    // The strict comparisons also turn away mirrored and empty quads, whose edges line up just as
    // well.
    return Near(q[0].y, q[1].y) && Near(q[2].y, q[3].y) && Near(q[0].x, q[3].x) && Near(q[1].x, q[2].x) &&
           q[1].x > q[0].x && q[3].y > q[0].y;
}

// A rectangle turned about its centre: right angles and equal opposite sides.
bool TurnedRectangle(const Quad& q) {
    const Vector2 top = q[1] - q[0], side = q[3] - q[0], bottom = q[2] - q[3];
    // A dot product near zero means a right angle. The tolerance grows with the side lengths, and
    // the + 1 keeps it above zero for tiny quads. Equal top and bottom vectors make the shape a
    // parallelogram, which with one right angle is a rectangle.
    return std::abs(top.x * side.x + top.y * side.y) < 0.01f * (top.Length() * side.Length() + 1) &&
           Near(top.x, bottom.x) && Near(top.y, bottom.y);
}

}  // namespace

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SdlFonts& fonts) : renderer_(renderer), fonts_(fonts) {
    const std::uint8_t white[4] = {255, 255, 255, 255};
    bool opaque = false;
    // One white pixel stands for "no texture". The draw code compares against this pointer to pick
    // plain fills and untextured triangles.
    white_ = Upload(white, 1, 1, opaque);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SdlRenderer::~SdlRenderer() {
    // Textures belong to the SDL renderer, so it must still exist when this object is destroyed.
    for (auto& [k, c] : images_) SDL_DestroyTexture(c.texture);
    for (auto& [k, c] : texts_) SDL_DestroyTexture(c.texture);
    if (white_) SDL_DestroyTexture(white_);
}

SDL_Texture* SdlRenderer::Upload(const std::uint8_t* rgba, int width, int height, bool& opaque) {
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) {
        EngineLog::Error(std::string("[Renderer] cannot make a texture: ") + SDL_GetError());
        return nullptr;
    }
    // The source has its bytes in R, G, B, A order and the texture is ARGB8888, so the pixels are
    // converted before the upload.
    std::vector<std::uint8_t> native(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba, width * 4, SDL_PIXELFORMAT_ARGB8888, native.data(), width * 4);
    SDL_UpdateTexture(t, nullptr, native.data(), width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    opaque = true;
    // Looks at each alpha byte (index 3, 7, 11 and so on) of the source and stops at the first
    // that is not 255. The result lets Draw copy the image without blending.
    for (std::size_t i = 3; i < native.size() / 4 * 4 && opaque; i += 4) opaque = rgba[i] == 255;
    return t;
}

// Returns the cached texture for a sprite, picture or render target, making it on first use. On
// null the output arguments may be unset, so callers must test the pointer first.
SDL_Texture* SdlRenderer::TextureFor(const TextureRef& ref, int& width, int& height, bool& opaque) {
    if (ref.Empty()) {
        width = height = 1;
        opaque = true;
        return white_;
    }
    const void* key = ref.sprite ? static_cast<const void*>(ref.sprite.get())
                      : ref.picture ? static_cast<const void*>(ref.picture.get())
                                    : static_cast<const void*>(ref.target.get());
    auto it = images_.find(key);
    // A picture may have been given new pixels; a render texture a new size; the object behind
    // the address may be a new one.
    const std::uint8_t* pixels = ref.sprite ? ref.sprite->rgba->data() : ref.picture ? ref.picture->Image().pixels.data() : nullptr;
    const int w = ref.sprite ? ref.sprite->width : ref.picture ? ref.picture->Image().width : ref.target->width;
    const int h = ref.sprite ? ref.sprite->height : ref.picture ? ref.picture->Image().height : ref.target->height;
    if (it != images_.end()) {
        // The address alone does not prove that the entry fits. An expired owner means the address
        // may have been reused, and a picture's new pixel buffer shows as a pointer different from
        // the one kept in the texture's user data.
        const bool stale = it->second.owner.expired() || it->second.width != w || it->second.height != h ||
                           (ref.picture && it->second.texture && pixels != SDL_GetTextureUserData(it->second.texture));
        if (stale) {
            SDL_DestroyTexture(it->second.texture);
            images_.erase(it);
            it = images_.end();
        }
    }
    if (it == images_.end()) {
        if (w <= 0 || h <= 0) return nullptr;
        Cached c;
        c.width = w;
        c.height = h;
        if (ref.target) {
            // Only a texture made with target access can be passed to SDL_SetRenderTarget, as
            // Draw(TargetCommand) does.
            c.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
            if (c.texture) SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
            c.opaque = true;  // cleared to an opaque colour before every frame's filming
            c.owner = ref.target;
        } else {
            c.texture = Upload(pixels, w, h, c.opaque);
            if (c.texture) SDL_SetTextureUserData(c.texture, const_cast<std::uint8_t*>(pixels));
            c.owner = ref.sprite ? std::shared_ptr<const void>(ref.sprite) : std::shared_ptr<const void>(ref.picture);
        }
        // A failure is not cached, so the next use tries again.
        if (!c.texture) return nullptr;
        it = images_.emplace(key, c).first;
    }
    it->second.lastUsed = frame_;
    width = it->second.width;
    height = it->second.height;
    opaque = it->second.opaque;
    return it->second.texture;
}

void SdlRenderer::Execute(const DrawList& list, Color background) {
    // Advanced before drawing, so that textures used now are stamped with this frame's number.
    ++frame_;
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    const SDL_Color bg = ToSdl(background);
    SDL_SetRenderDrawColor(renderer_, bg.r, bg.g, bg.b, bg.a);
    SDL_RenderClear(renderer_);
    for (const auto& command : list.commands) std::visit([this](const auto& c) { Draw(c); }, command);
    // The list may end with a render texture or a clip set. Going back to the window makes a
    // following ReadPixels read the window, and keeps Evict from destroying a bound target.
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_RenderSetClipRect(renderer_, nullptr);
    Evict();
}

void SdlRenderer::Draw(const ImageCommand& image) {
    int tw = 0, th = 0;
    bool opaque = false;
    SDL_Texture* texture = TextureFor(image.texture, tw, th, opaque);
    if (!texture) return;
    const SDL_Color c = ToSdl(image.color);
    // A plain upright rectangle is a fill.
    if (texture == white_ && Upright(image.quad)) {
        // Edges are rounded, not sizes: x from 10.4 to 20.6 fills 10 to 21, and a neighbour that
        // starts at 20.6 starts at 21 too.
        const float x0 = std::round(image.quad[0].x), y0 = std::round(image.quad[0].y);
        const SDL_FRect r{x0, y0, std::round(image.quad[2].x) - x0, std::round(image.quad[2].y) - y0};
        SDL_SetRenderDrawBlendMode(renderer_, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        if (r.w > 0 && r.h > 0) SDL_RenderFillRectF(renderer_, &r);
        // Back to the blend mode the constructor set, which other draws of plain geometry count
        // on.
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        return;
    }
    // Opaque pixels at full opacity are copied, not blended.
    SDL_SetTextureBlendMode(texture, opaque && c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    const Quad& uv = image.uv;
    // Near allows 0.01, which in texture coordinates would be 10 pixels of a 1000-pixel texture.
    // Scaling by 1000 first narrows that to 0.00001.
    const bool uprightUv = Upright({Vector2{uv[0].x * 1000, uv[0].y * 1000}, {uv[1].x * 1000, uv[1].y * 1000},
                                    {uv[2].x * 1000, uv[2].y * 1000}, {uv[3].x * 1000, uv[3].y * 1000}});
    // The blitter's fast paths: an upright or turned rectangle showing an upright part of the
    // texture. Everything else goes through triangles.
    if (uprightUv && (Upright(image.quad) || TurnedRectangle(image.quad))) {
        SDL_SetTextureColorMod(texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(texture, c.a);
        const float u0 = uv[0].x * static_cast<float>(tw), v0 = uv[0].y * static_cast<float>(th);
        const float u1 = uv[2].x * static_cast<float>(tw), v1 = uv[2].y * static_cast<float>(th);
        // For a texture 64 wide, u from 0.25 to 0.75 gives x 16 and width 32. The minimum of 1
        // keeps a sliver from becoming an empty source.
        SDL_Rect src{static_cast<int>(std::lround(u0)), static_cast<int>(std::lround(v0)),
                     std::max(1, static_cast<int>(std::lround(u1 - u0))), std::max(1, static_cast<int>(std::lround(v1 - v0)))};
        const Vector2 top = image.quad[1] - image.quad[0], side = image.quad[3] - image.quad[0];
        const float w = top.Length(), h = side.Length();
        const Vector2 centre = (image.quad[0] + image.quad[2]) / 2;
        const SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
        if (Upright(image.quad)) {
            // Edges snapped to whole pixels, so the patches of a sliced panel meet without seams.
            const float x0 = std::round(image.quad[0].x), y0 = std::round(image.quad[0].y);
            const SDL_FRect snapped{x0, y0, std::round(image.quad[2].x) - x0, std::round(image.quad[2].y) - y0};
            if (snapped.w > 0 && snapped.h > 0) SDL_RenderCopyF(renderer_, texture, &src, &snapped);
        } else {
            // SDL turns dst about its centre, which is why dst is the unturned rectangle around
            // the quad's centre. Window y points down, so a top edge running straight down, (0,
            // 100), is 90 degrees clockwise.
            const double degrees = std::atan2(top.y, top.x) * 180 / std::numbers::pi;
            SDL_RenderCopyExF(renderer_, texture, &src, &dst, degrees, nullptr, SDL_FLIP_NONE);
        }
        return;
    }
    std::vector<Vertex> v;
    for (int i : {0, 1, 2, 0, 2, 3}) v.push_back({image.quad[i], uv[i], image.color});
    Triangles(texture, v);
}

void SdlRenderer::Triangles(SDL_Texture* texture, const std::vector<Vertex>& vertices) {
    if (vertices.empty()) return;
    std::vector<SDL_Vertex> out;
    out.reserve(vertices.size());
    for (const auto& v : vertices) out.push_back({{v.position.x, v.position.y}, ToSdl(v.color), {v.uv.x, v.uv.y}});
    if (texture) {
        // The colour is already in the vertices. An earlier image draw may have left its tint,
        // alpha or copy mode on this shared texture, and the tint would otherwise be applied on
        // top.
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    }
    SDL_RenderGeometry(renderer_, texture == white_ ? nullptr : texture, out.data(), static_cast<int>(out.size()), nullptr, 0);
}

void SdlRenderer::Draw(const MeshCommand& mesh) {
    int tw = 0, th = 0;
    bool opaque = false;
    SDL_Texture* texture = TextureFor(mesh.texture, tw, th, opaque);
    if (texture) Triangles(texture, mesh.vertices);
}

void SdlRenderer::Draw(const TextCommand& text) {
    TTF_Font* font = fonts_.Get(text.font, text.pixelSize);
    if (!font || text.text.empty()) return;
    // The size is rounded as in SdlFonts::Get, so 16.2 and 16.4 share one texture.
    const auto key = std::make_tuple(text.font, std::max(1, static_cast<int>(std::lround(text.pixelSize))), text.text);
    auto it = texts_.find(key);
    if (it == texts_.end()) {
        // Drawn in white and tinted through the colour mod below, so the colour stays out of the
        // key and fading text reuses its texture.
        SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!surface) return;
        Cached c;
        c.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        c.width = surface->w;
        c.height = surface->h;
        // The size was copied above, so the surface can go before the check and is freed on
        // failure too.
        SDL_FreeSurface(surface);
        if (!c.texture) return;
        SDL_SetTextureBlendMode(c.texture, SDL_BLENDMODE_BLEND);
        it = texts_.emplace(key, c).first;
    }
    it->second.lastUsed = frame_;
    const SDL_Color c = ToSdl(text.color);
    SDL_SetTextureColorMod(it->second.texture, c.r, c.g, c.b);
    SDL_SetTextureAlphaMod(it->second.texture, c.a);
    const float w = static_cast<float>(it->second.width), h = static_cast<float>(it->second.height);
    const Vector2 down{-text.xAxis.y, text.xAxis.x};
    // The origin is the text's upper-left corner and xAxis has to be of length 1. With origin (10,
    // 20), size 100 x 30 and xAxis (1, 0), down is (0, 1) and the centre (60, 35). With xAxis (0,
    // 1), down is (-1, 0) and the centre (-5, 70).
    const Vector2 centre = text.origin + text.xAxis * (w / 2) + down * (h / 2);
    const SDL_FRect dst{centre.x - w / 2, centre.y - h / 2, w, h};
    const double degrees = std::atan2(text.xAxis.y, text.xAxis.x) * 180 / std::numbers::pi;
    if (std::abs(degrees) < 0.01)
        SDL_RenderCopyF(renderer_, it->second.texture, nullptr, &dst);
    else
        SDL_RenderCopyExF(renderer_, it->second.texture, nullptr, &dst, degrees, nullptr, SDL_FLIP_NONE);
}

void SdlRenderer::Draw(const LineCommand& line) { Triangles(white_, LineTriangles(line)); }

void SdlRenderer::Draw(const ClipCommand& clip) {
    if (!clip.enabled) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    // Rounded outwards, so partly covered pixels stay visible: 10.3 to 20.2 becomes 10 to 21.
    // Reversed bounds give size 0, not a negative one.
    const int x0 = static_cast<int>(std::floor(clip.xMin)), y0 = static_cast<int>(std::floor(clip.yMin));
    const SDL_Rect r{x0, y0, std::max(0, static_cast<int>(std::ceil(clip.xMax)) - x0),
                     std::max(0, static_cast<int>(std::ceil(clip.yMax)) - y0)};
    SDL_RenderSetClipRect(renderer_, &r);
}

void SdlRenderer::Draw(const TargetCommand& target) {
    SDL_Texture* texture = nullptr;
    if (target.target) {
        TextureRef ref;
        ref.target = target.target;
        int w = 0, h = 0;
        bool opaque = false;
        // The same cache key serves images that show this target later in the list, so they get
        // the texture filmed here.
        texture = TextureFor(ref, w, h, opaque);
        if (!texture) return;
    }
    SDL_SetRenderTarget(renderer_, texture);
    // A clip set for earlier commands must not cut the clear or the drawing that follows.
    SDL_RenderSetClipRect(renderer_, nullptr);
    if (target.clearFirst) {
        const SDL_Color c = ToSdl(target.clear);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        SDL_RenderClear(renderer_);
    }
}

void SdlRenderer::Evict() {
    // A texture last drawn in frame 10 survives the end of frame 130 and goes in frame 131.
    auto old = [this](const Cached& c) { return frame_ - c.lastUsed > kEvictAfterFrames; };
    for (auto it = images_.begin(); it != images_.end();) {
        if (old(it->second) || it->second.owner.expired()) {
            SDL_DestroyTexture(it->second.texture);
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = texts_.begin(); it != texts_.end();) {
        // Text entries have no owner object, so age alone decides.
        if (old(it->second)) {
            SDL_DestroyTexture(it->second.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
}

RgbaImage SdlRenderer::ReadPixels() const {
    RgbaImage image;
    if (SDL_GetRendererOutputSize(renderer_, &image.width, &image.height) != 0) return {};
    image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
    // Reads the current render target, so call it after Execute and before the frame is presented.
    // On failure the caller gets an empty image, not a half-filled one.
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, image.pixels.data(), image.width * 4) != 0) {
        EngineLog::Error(std::string("[Renderer] cannot read the pixels: ") + SDL_GetError());
        return {};
    }
    return image;
}

}  // namespace Corvel
