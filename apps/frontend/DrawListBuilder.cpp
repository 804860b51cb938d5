/*
 * Walks the engine's objects and writes what they show as draw commands, where a later command
 * paints over an earlier one. The tints of the controls are collected first, because drawing looks
 * them up. Then the cameras film the world into their textures, and last the canvas trees go to
 * the window, where they can show those textures. Each object's map to pixels is its parent's map
 * times its own, and alpha is multiplied down the tree in the same way. The outermost map turns
 * the y axis over, so all geometry below it is worked out with y up.
 */
#include "apps/frontend/DrawListBuilder.h"

#include "apps/frontend/Affine2.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LineRenderer.h"
#include "platform/ui/ParticleSystem.h"
#include "platform/ui/Popup.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextMeasurer.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiScreen.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace Corvel {

namespace {

// A local rectangle (y up): the element's rect around its pivot.
struct LocalRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float Width() const { return x1 - x0; }
    float Height() const { return y1 - y0; }
};

// The pivot is the origin: size 100 x 40 with pivot (0.5, 0) gives x from -50 to 50 and y from 0
// to 40.
LocalRect RectOf(const RectTransform& rect) {
    const float w = rect.size.x, h = rect.size.y;
    return {-rect.pivot.x * w, -rect.pivot.y * h, (1 - rect.pivot.x) * w, (1 - rect.pivot.y) * h};
}

// Colours are straight, not premultiplied, so fading touches alpha alone.
Color WithAlpha(Color c, float alpha) { return {c.r, c.g, c.b, c.a * alpha}; }

// Read from right to left: scale, then rotate, then move. An object's own scale and rotation
// therefore do not shift its position. Only the z angle counts in 2D.
Affine2 LocalAffine(const GameObject& o) {
    const Transform& t = o.transform();
    return Affine2::Translate(t.localPosition.x, t.localPosition.y) * Affine2::Rotate(t.localEulerAngles.z) *
           Affine2::Scale(t.localScale.x, t.localScale.y);
}

// The object's map from its local units to world (or screen) units.
Affine2 WorldAffine(const GameObject& o) {
    // Recurses up to the root. With a parent at x = 10 scaled by 2, a child at x = 3 has its
    // origin at 10 + 2 * 3 = 16.
    return o.Parent() ? WorldAffine(*o.Parent()) * LocalAffine(o) : LocalAffine(o);
}

// Tells the lines and particles that the canvas walk draws from those that belong to the world, so
// that none is drawn in both.
bool UnderCanvas(const GameObject& o) { return Canvas::Of(o) != nullptr; }

// Serves a single build: the tints are a snapshot taken in the constructor, and the engine and the
// output list are held by reference, so both must outlive it.
class Walk {
public:
    Walk(Engine& engine, const PointerState& pointer, DrawList& out) : engine_(engine), out_(out) {
        CollectTints(pointer);
    }

    void Cameras() {
        std::vector<Camera*> cameras;
        // A camera without a target texture films nothing here.
        for (auto* camera : engine_.FindAllOfType<Camera>())
            if (camera->Enabled() && camera->targetTexture) cameras.push_back(camera);
        if (cameras.empty()) return;
        for (auto* camera : cameras) Film(*camera);
        // Sends drawing back to the window without clearing it. Without this command the canvases
        // would land in the last camera's texture.
        out_.commands.push_back(TargetCommand{});
    }

    void Canvases() {
        std::vector<Canvas*> roots;
        // Starts at objects without a parent because the search goes down by itself; starting at
        // every object would find a nested canvas more than once.
        for (auto* o : engine_.Objects())
            if (o->IsAlive() && !o->Parent()) FindRootCanvases(*o, roots);
        // The stable sort keeps canvases of equal sortingOrder in the order in which they were
        // found.
        std::stable_sort(roots.begin(), roots.end(),
                         [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; });
        const Vector2 screen = UiScreen::Of(engine_).Size();
        // Screen units (y up) to window pixels (y down).
        const Affine2 window{1, 0, 0, -1, 0, screen.y};
        for (auto* canvas : roots) {
            GameObject& o = canvas->gameObject();
            // Only the parent's map goes in, since Node applies the canvas object's own; adding it
            // here would count it twice. On a screen 960 high, y = 900 becomes 960 - 900 = 60
            // pixels from the top.
            const Affine2 parent = o.Parent() ? window * WorldAffine(*o.Parent()) : window;
            Node(o, parent, 1.0f);
        }
    }

private:
    void CollectTints(const PointerState& pointer) {
        // Goes up from the hovered object, so a pointer over a button's label also counts as over
        // the button. With nothing hovered the loop does not run.
        auto inside = [](const GameObject* node, const GameObject& control) {
            for (; node; node = node->Parent())
                if (node == &control) return true;
            return false;
        };
        auto add = [&](const Component& control, Graphic* target, const ColorBlock& colors, bool interactable) {
            if (!target) return;
            const bool over = inside(pointer.hovered, control.gameObject());
            // Pressed, unlike hovered, must be the control's own object.
            const bool down = pointer.pressed == &control.gameObject();
            // When two controls share a target graphic, the one added last decides its tint.
            tints_[target] = colors.For(StateOf(interactable, down, over));
        };
        for (auto* b : engine_.FindAllOfType<Button>()) add(*b, b->targetGraphic.Get(), b->colors, b->IsInteractable());
        for (auto* t : engine_.FindAllOfType<Toggle>()) add(*t, t->targetGraphic.Get(), t->colors, t->IsInteractable());
        for (auto* s : engine_.FindAllOfType<Slider>()) add(*s, s->targetGraphic.Get(), s->colors, s->interactable);
        for (auto* f : engine_.FindAllOfType<InputField>())
            add(*f, f->targetGraphic.Get(), f->colors, f->IsInteractable());
    }

    Color Tinted(const Graphic& g, float alpha) const {
        Color c = g.color;
        // A graphic that no control targets keeps its own colour.
        if (auto it = tints_.find(&g); it != tints_.end()) c = c * it->second;
        return WithAlpha(c, alpha);
    }

    // Stops at the first canvas on each branch: canvases nested in it are drawn by Node as part of
    // its tree. A disabled canvas also ends the search, so its whole branch stays undrawn, as does
    // that of an inactive object.
    void FindRootCanvases(GameObject& o, std::vector<Canvas*>& roots) {
        if (!o.ActiveSelf()) return;
        if (auto* canvas = o.GetComponent<Canvas>()) {
            if (canvas->Enabled()) roots.push_back(canvas);
            return;
        }
        for (auto* child : o.Children()) FindRootCanvases(*child, roots);
    }

    // ---- the world, filmed by a camera

    void Film(Camera& camera) {
        const auto& target = camera.targetTexture;
        // Sent before the view is checked, so a camera with an empty view still leaves its texture
        // cleared to black.
        out_.commands.push_back(TargetCommand{target, true, {0, 0, 0, 1}});
        const WorldRect view = camera.ViewRect();
        if (view.Width() <= 0 || view.Height() <= 0) return;
        const float sx = static_cast<float>(target->width) / view.Width();
        const float sy = static_cast<float>(target->height) / view.Height();
        // Maps the view's upper-left corner to pixel (0, 0). For a view of x -5..5 and y -10..10
        // on a 500 x 1000 texture both scales are 50: (-5, 10) goes to (0, 0) and (5, -10) to
        // (500, 1000).
        const Affine2 toPixels{sx, 0, 0, -sy, -view.xMin * sx, view.yMax * sy};

        struct Item {
            int order;
            std::size_t index;
            const Component* component;
        };
        std::vector<Item> items;
        std::size_t index = 0;
        for (auto* s : engine_.FindAllOfType<SpriteRenderer>())
            if (s->Enabled() && s->texture && s->Bounds().Overlaps(view)) items.push_back({s->sortingOrder, index++, s});
        // Lines and particles of the world are drawn over the pictures.
        for (auto* l : engine_.FindAllOfType<LineRenderer>())
            if (l->Enabled() && !UnderCanvas(l->gameObject())) items.push_back({1 << 20, index++, l});
        // Particles share the order 1 << 20 with lines and are added after them, so they are drawn
        // over the lines. Both cover pictures whose sortingOrder is below 1048576.
        for (auto* p : engine_.FindAllOfType<ParticleSystem>())
            if (p->Enabled() && !UnderCanvas(p->gameObject())) items.push_back({1 << 20, index++, p});
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.order < b.order; });

        for (const auto& item : items) {
            const Affine2 m = toPixels * WorldAffine(item.component->gameObject());
            if (auto* s = dynamic_cast<const SpriteRenderer*>(item.component)) {
                ImageCommand image;
                image.texture.picture = s->texture;
                // The picture is centred on the object's origin, with width and height in local
                // units.
                image.quad = QuadOf(m, {-s->width / 2, -s->height / 2, s->width / 2, s->height / 2});
                image.color = {1, 1, 1, 1};
                out_.commands.push_back(std::move(image));
            } else if (auto* l = dynamic_cast<const LineRenderer*>(item.component)) {
                Line(*l, m, 1);
            } else if (auto* p = dynamic_cast<const ParticleSystem*>(item.component)) {
                Particles(*p, m, 1);
            }
        }
    }

    // ---- the canvas tree

    void Node(GameObject& o, const Affine2& parent, float alpha) {
        // Returning here drops the children too, so one inactive object hides its whole subtree.
        if (!o.IsAlive() || !o.ActiveSelf()) return;
        const Affine2 m = parent * LocalAffine(o);
        // `alpha` is this call's own copy, so a group fades its subtree but not its siblings. A
        // group of 0.5 inside another of 0.5 gives 0.25.
        if (auto* group = o.GetComponent<CanvasGroup>(); group && group->Enabled()) alpha *= group->alpha;
        if (auto* popup = o.GetComponent<Popup>()) alpha *= popup->Visibility();
        // Alpha only gets multiplied further down, so nothing below could become visible again.
        if (alpha <= 0) return;

        auto* rect = o.GetComponent<RectTransform>();
        // The object's own components come before its children, which puts the children on top.
        for (auto* c : o.Components()) {
            if (!c->Enabled()) continue;
            // Images, raw images and texts need a RectTransform and are skipped without one; lines
            // and particles bring their own points.
            if (auto* image = dynamic_cast<Image*>(c); image && rect) Picture(*image, m, RectOf(*rect), alpha);
            else if (auto* raw = dynamic_cast<RawImage*>(c); raw && rect) Raw(*raw, m, RectOf(*rect), alpha);
            else if (auto* text = dynamic_cast<Text*>(c); text && rect) Label(*text, m, RectOf(*rect), alpha);
            else if (auto* line = dynamic_cast<LineRenderer*>(c)) Line(*line, m, alpha);
            else if (auto* particles = dynamic_cast<ParticleSystem*>(c)) Particles(*particles, m, alpha);
        }

        auto* mask = o.GetComponent<RectMask>();
        const bool clips = mask && mask->Enabled() && rect;
        // The object's own graphics are already in the list, so its mask clips only its children.
        const ClipCommand outer = clip_;
        if (clips) {
            const Quad q = QuadOf(m, RectOf(*rect));
            // The clip is upright in pixels: a rotated mask clips to the box around its four
            // corners.
            ClipCommand inner{true, std::min({q[0].x, q[1].x, q[2].x, q[3].x}), std::min({q[0].y, q[1].y, q[2].y, q[3].y}),
                              std::max({q[0].x, q[1].x, q[2].x, q[3].x}), std::max({q[0].y, q[1].y, q[2].y, q[3].y})};
            // A clip command replaces the one before it, so a nested mask has to be intersected
            // here. An outer 0..100 and an inner 50..150 give 50..100.
            if (outer.enabled) {
                inner.xMin = std::max(inner.xMin, outer.xMin);
                inner.yMin = std::max(inner.yMin, outer.yMin);
                inner.xMax = std::min(inner.xMax, outer.xMax);
                inner.yMax = std::min(inner.yMax, outer.yMax);
            }
            clip_ = inner;
            out_.commands.push_back(inner);
        }
        // Loops over a copy of the child list, so a change to the list during the walk cannot
        // invalidate the loop.
        for (auto* child : std::vector<GameObject*>(o.Children())) Node(*child, m, alpha);
        if (clips) {
            clip_ = outer;
            // Brings back the clip that held before this object, which lifts clipping when there
            // was none. Otherwise later siblings would be cut by this mask.
            out_.commands.push_back(outer);
        }
    }

    // With y up the top edge is y1, so this order gives the upper-left, upper-right, lower-right
    // and lower-left corners that Quad asks for.
    static Quad QuadOf(const Affine2& m, const LocalRect& r) {
        return {m.Apply({r.x0, r.y1}), m.Apply({r.x1, r.y1}), m.Apply({r.x1, r.y0}), m.Apply({r.x0, r.y0})};
    }

    // A piece of the element's rect with the matching part of its texture (u, v from the top).
    void Patch(const TextureRef& texture, const Affine2& m, const LocalRect& piece, float u0, float v0, float u1,
               float v1, Color color) {
        // Sliced relies on this: a border of zero width makes empty pieces, which are dropped
        // here.
        if (piece.Width() <= 0 || piece.Height() <= 0) return;
        ImageCommand image;
        image.texture = texture;
        image.quad = QuadOf(m, piece);
        image.uv = {Vector2{u0, v0}, Vector2{u1, v0}, Vector2{u1, v1}, Vector2{u0, v1}};
        image.color = color;
        out_.commands.push_back(std::move(image));
    }

    void Picture(const Image& image, const Affine2& m, LocalRect r, float alpha) {
        const Color color = Tinted(image, alpha);
        if (color.a <= 0) return;
        TextureRef texture;
        // A sprite without pixels is treated as none, which leaves a rectangle of plain colour
        // instead of no image.
        texture.sprite = image.sprite && image.sprite->rgba ? image.sprite : nullptr;
        const Sprite* sprite = texture.sprite.get();
        // Fits the sprite inside the rect and centres it. A 200 x 100 sprite in a 100 x 100 rect
        // gets k = min(0.5, 1) = 0.5 and is drawn 100 x 50.
        if (image.preserveAspect && sprite && sprite->width > 0 && sprite->height > 0 && r.Width() > 0 && r.Height() > 0) {
            const float k = std::min(r.Width() / static_cast<float>(sprite->width), r.Height() / static_cast<float>(sprite->height));
            const float w = static_cast<float>(sprite->width) * k, h = static_cast<float>(sprite->height) * k;
            const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
            r = {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
        }
        switch (image.type) {
            case ImageType::Simple: Patch(texture, m, r, 0, 0, 1, 1, color); return;
            case ImageType::Sliced: Sliced(texture, sprite, m, r, color); return;
            case ImageType::Filled: Filled(image, texture, m, r, color); return;
        }
    }

    void Sliced(const TextureRef& texture, const Sprite* sprite, const Affine2& m, const LocalRect& r, Color color) {
        if (!sprite || sprite->width <= 0 || sprite->height <= 0) {
            Patch(texture, m, r, 0, 0, 1, 1, color);
            return;
        }
        const SpriteBorder b = sprite->border;
        const float sw = static_cast<float>(sprite->width), sh = static_cast<float>(sprite->height);
        // A rectangle smaller than the border shrinks the border on that axis.
        const float kx = b.left + b.right > r.Width() && b.left + b.right > 0 ? r.Width() / (b.left + b.right) : 1;
        // Borders of 10 and 10 on a height of 10 give 0.5, so each takes 5 and the middle row is
        // empty. Only positions shrink; the texture coordinates still cover the full border.
        const float ky = b.bottom + b.top > r.Height() && b.bottom + b.top > 0 ? r.Height() / (b.bottom + b.top) : 1;
        const float xs[4] = {r.x0, r.x0 + b.left * kx, r.x1 - b.right * kx, r.x1};
        const float ys[4] = {r.y0, r.y0 + b.bottom * ky, r.y1 - b.top * ky, r.y1};
        const float us[4] = {0, b.left / sw, 1 - b.right / sw, 1};
        // Runs from 1 down to 0 because rows go from the bottom up while v counts from the top. A
        // sprite 100 high with a bottom border of 20 and a top border of 10 gives 1, 0.8, 0.1, 0.
        const float vs[4] = {1, 1 - b.bottom / sh, b.top / sh, 0};
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                Patch(texture, m, {xs[col], ys[row], xs[col + 1], ys[row + 1]}, us[col], vs[row + 1], us[col + 1], vs[row],
                      color);
    }

    void Filled(const Image& image, const TextureRef& texture, const Affine2& m, const LocalRect& r, Color color) {
        // Amounts outside 0..1 are clamped, and an empty fill adds no command.
        const float f = std::clamp(image.fillAmount, 0.0f, 1.0f);
        if (f <= 0) return;
        if (image.fillMethod == FillMethod::Horizontal) {
            const bool fromRight = image.fillOrigin == 1;
            const float w = r.Width() * f;
            const LocalRect piece = fromRight ? LocalRect{r.x1 - w, r.y0, r.x1, r.y1} : LocalRect{r.x0, r.y0, r.x0 + w, r.y1};
            // The texture is cropped, not squeezed: a quarter filled from the right shows u from
            // 0.75 to 1.
            Patch(texture, m, piece, fromRight ? 1 - f : 0, 0, fromRight ? 1 : f, 1, color);
            return;
        }
        if (image.fillMethod == FillMethod::Vertical) {
            const bool fromTop = image.fillOrigin == 1;
            const float h = r.Height() * f;
            const LocalRect piece = fromTop ? LocalRect{r.x0, r.y1 - h, r.x1, r.y1} : LocalRect{r.x0, r.y0, r.x1, r.y0 + h};
            // A quarter filled from the bottom shows v from 0.75 to 1, the lowest part of the
            // texture.
            Patch(texture, m, piece, 0, fromTop ? 0 : 1 - f, 1, fromTop ? f : 1, color);
            return;
        }
        Radial(image, texture, m, r, f, color);
    }

    // A sector swept from the origin direction; the corners it passes are vertices, so the
    // outline is exact.
    void Radial(const Image& image, const TextureRef& texture, const Affine2& m, const LocalRect& r, float f, Color color) {
        constexpr float kPi = std::numbers::pi_v<float>;
        const float start[4] = {-kPi / 2, kPi, kPi / 2, 0};  // down, left, up, right
        // Clamped so that an origin outside 0..3 cannot read past the table.
        const float a0 = start[std::clamp(image.fillOrigin, 0, 3)];
        // Angles grow counter-clockwise with y up, so a clockwise sweep is negative.
        const float sweep = 2 * kPi * f * (image.fillClockwise ? -1.0f : 1.0f);
        const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2, hw = r.Width() / 2, hh = r.Height() / 2;
        // An empty rect has no sector, and `vertex` divides by its width and height.
        if (hw <= 0 || hh <= 0) return;
        // These are distances along the sweep, not directions, so they sort from start to end
        // whichever way the sweep turns.
        std::vector<float> angles{0, std::abs(sweep)};
        const float corner = std::atan2(hh, hw);
        // Whole turns are added because a corner's plain angle may lie on the other side of a0. On
        // a square, a clockwise quarter from the top meets the upper-right corner at distance
        // pi/4, which gives the angles 0, pi/4 and pi/2 and so two triangles.
        for (int turn = -2; turn <= 2; ++turn)
            for (float c : {corner, kPi - corner, kPi + corner, 2 * kPi - corner}) {
                // Distance along the sweep from a0 to this corner.
                const float at = (c + 2 * kPi * static_cast<float>(turn) - a0) * (image.fillClockwise ? -1.0f : 1.0f);
                // Strictly inside, because both ends are in the list already.
                if (at > 0 && at < std::abs(sweep)) angles.push_back(at);
            }
        std::sort(angles.begin(), angles.end());
        auto edgePoint = [&](float along) {
            const float a = a0 + along * (image.fillClockwise ? -1.0f : 1.0f);
            const float dx = std::cos(a), dy = std::sin(a);
            // The ray from the centre ends at whichever side it meets first. A ray almost parallel
            // to a side would divide by nearly zero, so that side counts as very far away and the
            // other one wins.
            const float t = std::min(std::abs(dx) > 1e-6f ? hw / std::abs(dx) : 1e9f, std::abs(dy) > 1e-6f ? hh / std::abs(dy) : 1e9f);
            return Vector2{cx + dx * t, cy + dy * t};
        };
        auto vertex = [&](Vector2 p) {
            // Texture coordinates come from the place in the rect, so the picture stays still
            // while the sweep uncovers it.
            return Vertex{m.Apply(p), {(p.x - r.x0) / r.Width(), 1 - (p.y - r.y0) / r.Height()}, color};
        };
        MeshCommand mesh;
        mesh.texture = texture;
        for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
            // Equal neighbours would make a triangle without area.
            if (angles[i + 1] - angles[i] <= 0) continue;
            mesh.vertices.push_back(vertex({cx, cy}));
            mesh.vertices.push_back(vertex(edgePoint(angles[i])));
            mesh.vertices.push_back(vertex(edgePoint(angles[i + 1])));
        }
        out_.commands.push_back(std::move(mesh));
    }

    void Raw(const RawImage& raw, const Affine2& m, const LocalRect& r, float alpha) {
        const Color color = Tinted(raw, alpha);
        if (color.a <= 0 || !raw.texture) return;
        TextureRef texture;
        // At most the matching cast gives a pointer; a texture of neither kind leaves the
        // reference empty and is not drawn.
        texture.target = std::dynamic_pointer_cast<const RenderTexture>(raw.texture);
        texture.picture = std::dynamic_pointer_cast<const Texture2D>(raw.texture);
        if (texture.Empty()) return;
        // uvRect has its origin at the lower-left corner; draw lists count v from the top.
        const UvRect& uv = raw.uvRect;
        // The lower half of a texture, y = 0 and height = 0.5, becomes v from 0.5 to 1.
        Patch(texture, m, r, uv.x, 1 - (uv.y + uv.height), uv.x + uv.width, 1 - uv.y, color);
    }

    void Label(const Text& text, const Affine2& m, const LocalRect& r, float alpha) {
        const Color color = Tinted(text, alpha);
        if (color.a <= 0) return;
        const auto lines = text.Lines(r.Width());
        const auto& measure = TextMeasurer::Current();
        const std::string face = text.FontFace();
        const float lineHeight = text.LineHeight();
        const float total = lineHeight * static_cast<float>(lines.size());
        // Shares out the height left over: with a rect 100 high, 40 of text and a fraction of 0.5,
        // the text starts 30 below the top. Text taller than the rect makes the rest negative and
        // sticks out.
        const float top = r.y1 - VerticalFraction(text.alignment) * (r.Height() - total);
        // The mapped x axis gives both the direction of the text and, by its length, the scale of
        // its font size.
        const Vector2 xAxis = m.ApplyVector({1, 0});
        const float scale = xAxis.Length();
        if (scale <= 0) return;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // An empty line adds no command but keeps its row, since y follows the index.
            if (lines[i].empty()) continue;
            const float width = measure.Width(lines[i], face, text.fontSize);
            const float x = r.x0 + HorizontalFraction(text.alignment) * (r.Width() - width);
            const float y = top - lineHeight * static_cast<float>(i);
            out_.commands.push_back(TextCommand{lines[i], face, text.fontSize * scale, color, m.Apply({x, y}), xAxis / scale});
        }
    }

    void Line(const LineRenderer& line, const Affine2& m, float alpha) {
        const auto& points = line.Positions();
        if (points.size() < 2) return;
        // Widths follow the scale of the x axis alone, even when y is scaled differently.
        const float scale = m.ApplyVector({1, 0}).Length();
        LineCommand cmd;
        cmd.loop = line.loop;
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Runs from 0 to 1 by point index, not by length: three points get 0, 0.5 and 1. The
            // check for two points above keeps the divisor from being zero.
            const float t = static_cast<float>(i) / static_cast<float>(points.size() - 1);
            cmd.points.push_back(m.Apply(points[i]));
            cmd.widths.push_back(line.WidthAt(t) * scale);
            cmd.colors.push_back(WithAlpha(line.ColorAt(t), alpha));
        }
        // A line without width anywhere is left out; one that only tapers to zero stays.
        if (std::all_of(cmd.widths.begin(), cmd.widths.end(), [](float w) { return w <= 0; })) return;
        out_.commands.push_back(std::move(cmd));
    }

    void Particles(const ParticleSystem& system, const Affine2& m, float alpha) {
        for (const auto& p : system.Particles()) {
            const float half = system.SizeOf(p) / 2;
            const Color color = WithAlpha(system.ColorOf(p), alpha);
            if (half <= 0 || color.a <= 0) continue;
            ImageCommand image;
            // A square around the particle in the system's local units. No texture is set, so it
            // is drawn in plain colour.
            image.quad = QuadOf(m, {p.position.x - half, p.position.y - half, p.position.x + half, p.position.y + half});
            image.color = color;
            out_.commands.push_back(std::move(image));
        }
    }

    Engine& engine_;
    DrawList& out_;
    std::map<const Graphic*, Color> tints_;
    // Mirrors the last clip command sent from Node, so that a nested mask can intersect with it
    // and restore it.
    ClipCommand clip_;
};

}  // namespace

DrawList DrawListBuilder::Build(Engine& engine, const PointerState& pointer) {
    DrawList list;
    Walk walk(engine, pointer, list);
    // Cameras go first so that their textures are filled by the time a canvas shows them in the
    // same frame.
    walk.Cameras();
    walk.Canvases();
    return list;
}

}  // namespace Corvel
