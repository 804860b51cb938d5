#pragma once
// DrawList: one frame of the UI model as a flat list of draw commands, in drawing order. The walk
// of the model (DrawListBuilder) makes it; a back end (SdlRenderer) executes it; tests read it.
//
// Coordinates are pixels of the current target with the origin at its upper-left corner and y
// downwards (the window's, or a render texture's between a Target command and the next one).
// Texture coordinates are 0..1 with the origin at the texture's upper-left corner. Colours are
// straight (not premultiplied) RGBA of 0..1.

#include "platform/engine/Texture.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Vector2.h"

#include <array>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace Corvel {

// What an image shows: a sprite, a picture or a render texture; none is a plain colour.
struct TextureRef {
    SpritePtr sprite;
    std::shared_ptr<const Texture2D> picture;
    std::shared_ptr<const RenderTexture> target;
    bool Empty() const { return !sprite && !picture && !target; }
};

// Corners in the order upper-left, upper-right, lower-right, lower-left.
using Quad = std::array<Vector2, 4>;

struct Vertex {
    Vector2 position;
    Vector2 uv;
    Color color;
};

// A textured (or plain) quadrilateral: a rectangle, a rotated image, one patch of a sliced panel.
struct ImageCommand {
    TextureRef texture;
    Quad quad;
    Quad uv{Vector2{0, 0}, Vector2{1, 0}, Vector2{1, 1}, Vector2{0, 1}};
    Color color;
};

// Triangles, three vertices each (a radial fill).
struct MeshCommand {
    TextureRef texture;
    std::vector<Vertex> vertices;
};

// One line of text, its top-left at `origin`, running along the unit vector `xAxis`; drawn at
// `pixelSize` (the font size times the element's scale on screen).
struct TextCommand {
    std::string text;
    std::string font;
    float pixelSize = 0;
    Color color;
    Vector2 origin;
    Vector2 xAxis{1, 0};
};

// A polyline with a width and a colour at each point.
struct LineCommand {
    std::vector<Vector2> points;
    std::vector<float> widths;
    std::vector<Color> colors;
    bool loop = false;
};

// Sets the clip rectangle of the current target (or lifts it when !enabled).
struct ClipCommand {
    bool enabled = false;
    float xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// What follows draws into `target` (the window when null), cleared to `clear` first when
// clearFirst.
struct TargetCommand {
    std::shared_ptr<const RenderTexture> target;
    bool clearFirst = false;
    Color clear{0, 0, 0, 1};
};

using DrawCommand = std::variant<ImageCommand, MeshCommand, TextCommand, LineCommand, ClipCommand, TargetCommand>;

struct DrawList {
    std::vector<DrawCommand> commands;

    template <class T>
    std::vector<const T*> All() const {
        std::vector<const T*> out;
        for (const auto& c : commands)
            if (auto* t = std::get_if<T>(&c)) out.push_back(t);
        return out;
    }
};

// The triangles of a line: one quad per segment, as wide as the widths at its ends, running on
// by half the width at the joints so that corners are filled.
std::vector<Vertex> LineTriangles(const LineCommand& line);

}  // namespace Corvel
