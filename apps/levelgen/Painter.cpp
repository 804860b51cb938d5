/*
 * Paints a scene into an 800 by 500 RGBA picture with cairo. Small helpers add shapes to the
 * current path or fill it, and one function per kind of item builds its figure from them, scaled
 * to the item's box. Paint goes from back to front: sky, things in the sky, hills, buildings,
 * ground, then what stands on the ground. Draw clips each item to its box, and the level generator
 * relies on this when it derives zones from the boxes. One lock covers the whole of a painting, so
 * callers on several threads take turns.
 */
#include "apps/levelgen/Painter.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

namespace LevelGen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Only sets the source; it colours whatever is filled or stroked next, so it may come before or
// after the path is built.
void Colour(cairo_t* c, Rgb rgb, double alpha = 1) { cairo_set_source_rgba(c, rgb.r, rgb.g, rgb.b, alpha); }

// A factor below 1 darkens and one above 1 lightens. The clamp keeps channels valid: 0.8 times
// 1.35 is 1.08 and becomes 1.
Rgb Shade(Rgb c, float k) {
    auto f = [k](float v) { return std::clamp(v * k, 0.0f, 1.0f); };
    return {f(c.r), f(c.g), f(c.b)};
}

// At t = 0 the result is `a`, at t = 1 it is `b`; t is not clamped.
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// Adds to the current path without painting, so several circles can share one fill. The new
// sub-path prevents a line from the previous shape to the arc's start. A radius that an inset made
// negative becomes 0.
void Circle(cairo_t* c, double x, double y, double r) {
    cairo_new_sub_path(c);
    cairo_arc(c, x, y, std::max(0.0, r), 0, 2 * kPi);
}

// Draws a unit circle under a scaled matrix. The path outlives cairo_restore, which brings back
// only the matrix and other state. The lower bound of 0.01 matters because a scale of 0 cannot be
// inverted and would put the context in an error state, after which it draws nothing more.
void Ellipse(cairo_t* c, double x, double y, double rx, double ry) {
    cairo_save(c);
    cairo_translate(c, x, y);
    cairo_scale(c, std::max(0.01, rx), std::max(0.01, ry));
    cairo_new_sub_path(c);
    cairo_arc(c, 0, 0, 1, 0, 2 * kPi);
    cairo_restore(c);
}

// The radius is cut to half the shorter side, so the corners cannot overlap: a 10 by 6 box with
// radius 4 gets 3. cairo_arc itself draws the straight edges, joining each corner to the one
// before.
void RoundRect(cairo_t* c, double x, double y, double w, double h, double r) {
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(c);
    cairo_arc(c, x + w - r, y + r, r, -kPi / 2, 0);
    cairo_arc(c, x + w - r, y + h - r, r, 0, kPi / 2);
    cairo_arc(c, x + r, y + h - r, r, kPi / 2, kPi);
    cairo_arc(c, x + r, y + r, r, kPi, 3 * kPi / 2);
    cairo_close_path(c);
}

// cairo_fill clears the path, so each call paints what was added since the last one.
void Fill(cairo_t* c, Rgb rgb) {
    Colour(c, rgb);
    cairo_fill(c);
}

// ---------------------------------------------------------------- the landscape

void Background(cairo_t* c, const Scene& s) {
    // The gradient ends at the horizon, but the rectangle goes one pixel further, so no gap shows
    // where the ground begins.
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, s.horizon);
    cairo_pattern_add_color_stop_rgb(sky, 0, s.skyTop.r, s.skyTop.g, s.skyTop.b);
    cairo_pattern_add_color_stop_rgb(sky, 1, s.skyHorizon.r, s.skyHorizon.g, s.skyHorizon.b);
    cairo_set_source(c, sky);
    cairo_rectangle(c, 0, 0, PICTURE_WIDTH, s.horizon + 1);
    cairo_fill(c);
    // The context holds its own reference to the pattern, so this gives up only the one made here.
    cairo_pattern_destroy(sky);
}

// One closed outline across the full width of 800, with heights relative to the horizon. It
// reaches 2 pixels below the horizon, where Ground later paints over it.
void Hills(cairo_t* c, const Scene& s) {
    const double h = s.horizon;
    cairo_move_to(c, 0, h + 2);
    cairo_line_to(c, 0, h - 30);
    cairo_curve_to(c, 120, h - 70, 220, h - 10, 330, h - 40);
    cairo_curve_to(c, 430, h - 68, 560, h - 75, 650, h - 35);
    cairo_curve_to(c, 710, h - 15, 760, h - 45, 800, h - 50);
    cairo_line_to(c, 800, h + 2);
    cairo_close_path(c);
    // Blends 35 percent of the horizon's sky colour into the hills, which makes them look distant.
    Fill(c, Mix(s.hills, s.skyHorizon, 0.35f));
}

void Ground(cairo_t* c, const Scene& s) {
    cairo_pattern_t* grass = cairo_pattern_create_linear(0, s.horizon, 0, PICTURE_HEIGHT);
    cairo_pattern_add_color_stop_rgb(grass, 0, s.grassFar.r, s.grassFar.g, s.grassFar.b);
    cairo_pattern_add_color_stop_rgb(grass, 1, s.grassNear.r, s.grassNear.g, s.grassNear.b);
    cairo_set_source(c, grass);
    cairo_rectangle(c, 0, s.horizon, PICTURE_WIDTH, PICTURE_HEIGHT - s.horizon);
    cairo_fill(c);
    cairo_pattern_destroy(grass);
    // What follows is only the road: its surface, a lighter strip 4 pixels high along the top
    // edge, and the centre line.
    if (!s.hasRoad) return;
    cairo_rectangle(c, 0, s.roadTop, PICTURE_WIDTH, s.roadBottom - s.roadTop);
    Fill(c, s.road);
    cairo_rectangle(c, 0, s.roadTop - 4, PICTURE_WIDTH, 4);
    Fill(c, Shade(s.road, 1.35f));
    Colour(c, {0.97f, 0.95f, 0.85f});
    const double mid = (s.roadTop + s.roadBottom) / 2;
    // Dashes 30 long start at x 10, 70 and so on up to 790; the picture's edge cuts the last one
    // after 10 pixels. They gather in one path for a single fill.
    for (double x = 10; x < PICTURE_WIDTH; x += 60) cairo_rectangle(c, x, mid - 1.5, 30, 3);
    cairo_fill(c);
}

// ---------------------------------------------------------------- the things

void Sun(cairo_t* c, const Item& it) {
    // The centre lies half the item's height above its base. The pixel taken off the radius keeps
    // the soft edge inside the clip box; other items use similar insets.
    const double r = it.w / 2 - 1, y = it.base - it.h / 2;
    Circle(c, it.cx, y, r);
    Fill(c, it.main);
    Circle(c, it.cx, y, r * 0.72);
    Fill(c, it.accent);
}

void Cloud(cairo_t* c, const Item& it) {
    const Box b = it.Bounds();
    const double w = it.w, h = it.h;
    // The ellipse and three circles go into one path. Their arcs turn the same way, so under
    // cairo's default winding rule the overlaps stay solid.
    Ellipse(c, it.cx, b.y1 - h * 0.3, w / 2 - 1, h * 0.3 - 1);
    Circle(c, b.x0 + w * 0.32, b.y1 - h * 0.5, h * 0.38);
    Circle(c, b.x0 + w * 0.57, b.y1 - h * 0.55, h * 0.43);
    Circle(c, b.x0 + w * 0.78, b.y1 - h * 0.42, h * 0.3);
    Fill(c, it.main);
    Ellipse(c, it.cx, b.y1 - h * 0.2, w * 0.38, h * 0.16);
    Colour(c, it.accent, 0.6);
    cairo_fill(c);
}

void Bird(cairo_t* c, const Item& it) {
    const Box b = it.Bounds();
    cairo_set_line_width(c, 2.2);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    // Two mirrored curves meet at the lower middle as one line. The ends stay 2 to 3 pixels inside
    // the box, so the clip does not cut the thick line and its round caps.
    cairo_move_to(c, b.x0 + 2, b.y0 + 3);
    cairo_curve_to(c, b.x0 + it.w * 0.3, b.y0 + 1, it.cx - 2, b.y0 + it.h * 0.4, it.cx, b.y1 - 3);
    cairo_curve_to(c, it.cx + 2, b.y0 + it.h * 0.4, b.x1 - it.w * 0.3, b.y0 + 1, b.x1 - 2, b.y0 + 3);
    Colour(c, it.main);
    cairo_stroke(c);
}

void Kite(cairo_t* c, const Item& it) {
    const Box b = it.Bounds();
    // The sail takes the upper two thirds of the box, widest a third of the way down; the tail
    // hangs in the rest.
    const double mid = b.y0 + it.h * 0.33, low = b.y0 + it.h * 0.66;
    cairo_move_to(c, it.cx, b.y0 + 1);
    cairo_line_to(c, b.x1 - 1, mid);
    cairo_line_to(c, it.cx, low);
    cairo_line_to(c, b.x0 + 1, mid);
    cairo_close_path(c);
    Fill(c, it.main);
    // Paints the upper right quarter of the sail again in the second colour.
    cairo_move_to(c, it.cx, b.y0 + 1);
    cairo_line_to(c, b.x1 - 1, mid);
    cairo_line_to(c, it.cx, mid);
    cairo_close_path(c);
    Fill(c, it.accent);
    cairo_set_line_width(c, 1.5);
    cairo_move_to(c, it.cx, low);
    cairo_curve_to(c, it.cx - 6, low + 8, it.cx + 6, b.y1 - 10, it.cx, b.y1 - 2);
    Colour(c, Shade(it.main, 0.6f));
    cairo_stroke(c);
}

void Balloon(cairo_t* c, const Item& it) {
    const Box b = it.Bounds();
    // The body fills about the top 60 percent of the box and the string the rest. For a height of
    // 60, ry is 17 and the body spans 1 to 35 below the top.
    const double ry = it.h * 0.3 - 1, cy = b.y0 + 1 + ry;
    cairo_set_line_width(c, 1.2);
    cairo_move_to(c, it.cx, cy + ry);
    cairo_curve_to(c, it.cx + 5, cy + ry + 12, it.cx - 5, b.y1 - 12, it.cx + 1, b.y1 - 1);
    Colour(c, it.accent);
    cairo_stroke(c);
    // Comes after the string, so the body covers the end where the two meet.
    Ellipse(c, it.cx, cy, it.w / 2 - 1, ry);
    Fill(c, it.main);
    Ellipse(c, it.cx - it.w * 0.15, cy - ry * 0.35, it.w * 0.1, ry * 0.2);
    Colour(c, {1, 1, 1}, 0.6);
    cairo_fill(c);
}

void Building(cairo_t* c, const Item& it) {
    const Box b = it.Bounds();
    // Odd variants get a pitched roof, even ones a flat slab 8 high. A pitched roof on a building
    // 60 wide and 120 high is min(30, 24) = 24 high.
    const bool pitched = it.variant % 2 == 1;
    const double roof = pitched ? std::min(it.h * 0.25, it.w * 0.4) : 8;
    const double top = b.y0 + roof;
    cairo_rectangle(c, b.x0 + 1, top, it.w - 2, b.y1 - top);
    Fill(c, it.main);
    if (pitched) {
        cairo_move_to(c, b.x0, top + 1);
        cairo_line_to(c, it.cx, b.y0 + 1);
        cairo_line_to(c, b.x1, top + 1);
        cairo_close_path(c);
        Fill(c, {0.55f, 0.22f, 0.18f});
    } else {
        cairo_rectangle(c, b.x0, b.y0 + 1, it.w, roof);
        Fill(c, Shade(it.main, 0.7f));
    }
    // Windows in a grid, a door at the foot.
    const double cell = 22, win = 12;
    // Gives at least one column, however narrow the building. At width 80 there are int(68 / 22) =
    // 3.
    const int cols = std::max(1, static_cast<int>((it.w - 12) / cell));
    // Centres the grid: with three columns the first window starts at cx - 33 + 5 = cx - 28, and
    // the last ends at cx + 28.
    const double x0 = it.cx - cols * cell / 2 + (cell - win) / 2;
    // The panes are win + 4 high, so this bound keeps their lower edge above b.y1 - 26, which is
    // the top of the door.
    for (double y = top + 10; y + win < b.y1 - 30; y += cell + 4) {
        for (int i = 0; i < cols; ++i) {
            cairo_rectangle(c, x0 + i * cell, y, win, win + 4);
            Fill(c, Shade(it.main, 0.55f));
            cairo_rectangle(c, x0 + i * cell + 1.5, y + 1.5, win - 3, win + 1);
            Fill(c, it.accent);
        }
    }
    cairo_rectangle(c, it.cx - 8, b.y1 - 26, 16, 26);
    Fill(c, Shade(it.main, 0.45f));
}

void Tree(cairo_t* c, const Item& it) {
    const Box b = it.Bounds();
    const double w = it.w, h = it.h;
    // The trunk comes first and reaches up to half the height, so the crown covers its top end.
    cairo_rectangle(c, it.cx - w * 0.08, b.y1 - h * 0.5, w * 0.16, h * 0.5 - 0.5);
    Fill(c, it.accent);
    const double r = std::min(w / 2 - 1, h * 0.3);
    Circle(c, it.cx, b.y0 + 1 + r, r);
    Circle(c, it.cx - w * 0.22, b.y0 + h * 0.46, w * 0.27);
    Circle(c, it.cx + w * 0.22, b.y0 + h * 0.46, w * 0.27);
    Fill(c, it.main);
    // A darker circle to the right and a lighter one at the upper left give the crown some depth.
    Circle(c, it.cx + w * 0.16, b.y0 + h * 0.5, w * 0.2);
    Fill(c, Shade(it.main, 0.8f));
    Circle(c, it.cx - w * 0.12, b.y0 + h * 0.25, w * 0.12);
    Fill(c, Shade(it.main, 1.2f));
}

void Pine(cairo_t* c, const Item& it) {
    const Box b = it.Bounds();
    cairo_rectangle(c, it.cx - it.w * 0.08, b.y1 - it.h * 0.2, it.w * 0.16, it.h * 0.2 - 0.5);
    Fill(c, it.accent);
    for (int i = 0; i < 3; ++i) {
        // Each tier starts 0.22 of the height below the last but is 0.38 high, so the tiers
        // overlap. The third ends about 0.82 down, just past the trunk's top at 0.8.
        const double top = b.y0 + 1 + i * it.h * 0.22, bottom = top + it.h * 0.38;
        // The half widths grow through 0.6, 0.8 and 1.0 of the full one, and each lower tier is
        // painted a little lighter over the one above.
        const double half = (it.w / 2 - 1) * (0.6 + 0.2 * i);
        cairo_move_to(c, it.cx, top);
        cairo_line_to(c, it.cx + half, bottom);
        cairo_line_to(c, it.cx - half, bottom);
        cairo_close_path(c);
        Fill(c, Shade(it.main, 1.0f + 0.12f * i));
    }
}

void Bush(cairo_t* c, const Item& it) {
    const Box b = it.Bounds();
    const double w = it.w, h = it.h, r = std::min(h * 0.5, w * 0.25);
    Ellipse(c, it.cx, b.y1 - h * 0.35, w / 2 - 1, h * 0.35 - 0.5);
    Circle(c, b.x0 + w * 0.32, b.y1 - h * 0.5, r);
    Circle(c, b.x0 + w * 0.64, b.y0 + 1 + r, r);
    Fill(c, it.main);
    // Variants 0 and 1 get five dots, at alternating heights of 0.3 and 0.55 above the foot; the
    // others stay plain.
    if (it.variant < 2) {
        Colour(c, it.accent);
        for (int i = 0; i < 5; ++i) Circle(c, b.x0 + w * (0.2 + 0.15 * i), b.y1 - h * (0.3 + 0.25 * (i % 2)), 1.8);
        cairo_fill(c);
    }
}

void Flower(cairo_t* c, const Item& it) {
    const Box b = it.Bounds();
    // The head's centre is half a width below the top. Petals reach 0.26 + 0.21 = 0.47 of the
    // width from it, so they stay inside the box.
    const double head = b.y0 + it.w / 2;
    cairo_set_line_width(c, 1.8);
    cairo_move_to(c, it.cx, b.y1 - 0.5);
    cairo_line_to(c, it.cx, head);
    Colour(c, it.accent);
    cairo_stroke(c);
    Ellipse(c, it.cx + it.w * 0.2, b.y1 - it.h * 0.3, it.w * 0.2, it.w * 0.09);
    Fill(c, it.accent);
    Colour(c, it.main);
    for (int i = 0; i < 5; ++i) {
        // Five petals a fifth of a turn apart; they share one path and are filled together after
        // the loop.
        const double a = i * 2 * kPi / 5;
        Circle(c, it.cx + std::cos(a) * it.w * 0.26, head + std::sin(a) * it.w * 0.26, it.w * 0.21);
    }
    cairo_fill(c);
    Circle(c, it.cx, head, it.w * 0.15);
    Fill(c, {0.98f, 0.85f, 0.3f});
}

void Lamp(cairo_t* c, const Item& it) {
    const Box b = it.Bounds();
    const double head = it.w * 0.7;
    cairo_rectangle(c, it.cx - it.w * 0.12, b.y0 + head, it.w * 0.24, it.h - head - 0.5);
    Fill(c, it.main);
    cairo_rectangle(c, it.cx - it.w * 0.3, b.y1 - 6, it.w * 0.6, 5.5);
    Fill(c, it.main);
    RoundRect(c, b.x0 + 2, b.y0 + 4, it.w - 4, head - 4, 3);
    Fill(c, it.accent);
    // The cap goes on last and covers the top edge of the lantern.
    cairo_move_to(c, b.x0 + 0.5, b.y0 + 5);
    cairo_line_to(c, it.cx, b.y0 + 0.5);
    cairo_line_to(c, b.x1 - 0.5, b.y0 + 5);
    cairo_close_path(c);
    Fill(c, it.main);
}

void Sign(cairo_t* c, const Item& it) {
    const Box b = it.Bounds();
    cairo_rectangle(c, it.cx - it.w * 0.07, b.y0 + it.h * 0.4, it.w * 0.14, it.h * 0.6 - 0.5);
    Fill(c, it.accent);
    RoundRect(c, b.x0 + 1, b.y0 + 1, it.w - 2, it.h * 0.5, 4);
    Fill(c, it.main);
    cairo_set_line_width(c, 3);
    // The shaft and the head of an arrow to the right, in one path and one stroke. Its middle at
    // 0.26 of the height lies near the centre of the board, which takes the upper half.
    cairo_move_to(c, b.x0 + it.w * 0.25, b.y0 + it.h * 0.26);
    cairo_line_to(c, b.x1 - it.w * 0.25, b.y0 + it.h * 0.26);
    cairo_move_to(c, b.x1 - it.w * 0.38, b.y0 + it.h * 0.15);
    cairo_line_to(c, b.x1 - it.w * 0.25, b.y0 + it.h * 0.26);
    cairo_line_to(c, b.x1 - it.w * 0.38, b.y0 + it.h * 0.37);
    Colour(c, {1, 1, 1});
    cairo_stroke(c);
}

void Bench(cairo_t* c, const Item& it) {
    const Box b = it.Bounds();
    Colour(c, it.accent);
    cairo_rectangle(c, b.x0 + it.w * 0.1, b.y1 - it.h * 0.45, 4, it.h * 0.45 - 0.5);
    cairo_rectangle(c, b.x1 - it.w * 0.1 - 4, b.y1 - it.h * 0.45, 4, it.h * 0.45 - 0.5);
    cairo_fill(c);
    Colour(c, it.main);
    // One slat for the seat, then two above it for the back, all in a single fill.
    RoundRect(c, b.x0 + 1, b.y1 - it.h * 0.55, it.w - 2, it.h * 0.15, 2);
    RoundRect(c, b.x0 + 1, b.y0 + 1, it.w - 2, it.h * 0.16, 2);
    RoundRect(c, b.x0 + 1, b.y0 + it.h * 0.22, it.w - 2, it.h * 0.14, 2);
    cairo_fill(c);
}

void Car(cairo_t* c, const Item& it) {
    const Box b = it.Bounds();
    const double w = it.w, h = it.h, wheel = h * 0.2;
    const double bodyTop = b.y1 - h * 0.62;
    // The cabin reaches one pixel below bodyTop and the body is painted after it, so no gap shows
    // between them.
    cairo_move_to(c, b.x0 + w * 0.2, bodyTop + 1);
    cairo_line_to(c, b.x0 + w * 0.32, b.y0 + 1);
    cairo_line_to(c, b.x0 + w * 0.7, b.y0 + 1);
    cairo_line_to(c, b.x0 + w * 0.82, bodyTop + 1);
    cairo_close_path(c);
    Fill(c, it.main);
    // Both window panes go into one path; the space from 0.49 to 0.53 of the width keeps the car's
    // colour as a post between them.
    cairo_move_to(c, b.x0 + w * 0.26, bodyTop);
    cairo_line_to(c, b.x0 + w * 0.34, b.y0 + 4);
    cairo_line_to(c, b.x0 + w * 0.49, b.y0 + 4);
    cairo_line_to(c, b.x0 + w * 0.49, bodyTop);
    cairo_close_path(c);
    cairo_move_to(c, b.x0 + w * 0.53, bodyTop);
    cairo_line_to(c, b.x0 + w * 0.53, b.y0 + 4);
    cairo_line_to(c, b.x0 + w * 0.68, b.y0 + 4);
    cairo_line_to(c, b.x0 + w * 0.76, bodyTop);
    cairo_close_path(c);
    Fill(c, it.accent);
    RoundRect(c, b.x0 + 1, bodyTop, w - 2, h * 0.44, 6);
    Fill(c, it.main);
    cairo_rectangle(c, b.x1 - 6, bodyTop + 4, 4, 4);
    Fill(c, {1.0f, 0.95f, 0.6f});
    // The wheels come last, so they cover the lower edge of the body; each is a dark tyre with a
    // lighter hub.
    for (double x : {b.x0 + w * 0.24, b.x0 + w * 0.76}) {
        Circle(c, x, b.y1 - wheel - 0.5, wheel);
        Fill(c, {0.12f, 0.12f, 0.13f});
        Circle(c, x, b.y1 - wheel - 0.5, wheel * 0.45);
        Fill(c, {0.7f, 0.7f, 0.72f});
    }
}

void Person(cairo_t* c, const Item& it) {
    const Box b = it.Bounds();
    const double w = it.w, h = it.h, r = w * 0.26;
    const Rgb skins[] = {{0.96f, 0.8f, 0.66f}, {0.85f, 0.64f, 0.48f}, {0.6f, 0.42f, 0.3f}, {0.98f, 0.86f, 0.75f}};
    const Rgb hairs[] = {{0.25f, 0.17f, 0.1f}, {0.1f, 0.08f, 0.06f}, {0.8f, 0.62f, 0.3f}, {0.5f, 0.3f, 0.15f}};
    // The figure is laid out from the top: the head's size follows the width, the shoulders start
    // just below it, and the hips sit at 0.62 of the height.
    const double headY = b.y0 + 1 + r, shoulders = headY + r + 1, hips = b.y0 + h * 0.62;
    // Legs.
    Colour(c, it.accent);
    cairo_rectangle(c, it.cx - w * 0.24, hips - 1, w * 0.2, b.y1 - hips + 0.5);
    cairo_rectangle(c, it.cx + w * 0.04, hips - 1, w * 0.2, b.y1 - hips + 0.5);
    cairo_fill(c);
    // Arms and the body.
    cairo_set_line_width(c, std::max(2.0, w * 0.14));
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(c, it.cx - w * 0.3, shoulders + 3);
    cairo_line_to(c, b.x0 + w * 0.1, hips - 3);
    cairo_move_to(c, it.cx + w * 0.3, shoulders + 3);
    cairo_line_to(c, b.x1 - w * 0.1, hips - 3);
    Colour(c, it.main);
    cairo_stroke(c);
    // The body is painted over the inner ends of the arms, which hides where they start.
    RoundRect(c, it.cx - w * 0.32, shoulders, w * 0.64, hips - shoulders + 2, w * 0.15);
    Fill(c, it.main);
    Circle(c, it.cx, headY, r);
    Fill(c, skins[it.variant % 4]);
    cairo_new_sub_path(c);
    // With y downwards, the arc from pi to 2 pi is the upper half of the head, so the hair covers
    // just that.
    cairo_arc(c, it.cx, headY, r, kPi, 2 * kPi);
    cairo_close_path(c);
    // The offset pairs each skin with a fixed hair colour: variant 3 takes skin 3 and hair 0.
    Fill(c, hairs[(it.variant + 1) % 4]);
}

void Dog(cairo_t* c, const Item& it) {
    const Box b = it.Bounds();
    const double w = it.w, h = it.h;
    Colour(c, it.main);
    cairo_rectangle(c, b.x0 + w * 0.22, b.y1 - h * 0.45, w * 0.1, h * 0.45 - 0.5);
    cairo_rectangle(c, b.x0 + w * 0.62, b.y1 - h * 0.45, w * 0.1, h * 0.45 - 0.5);
    cairo_fill(c);
    Ellipse(c, b.x0 + w * 0.45, b.y1 - h * 0.52, w * 0.32, h * 0.24);
    Fill(c, it.main);
    // The head is at the right end of the box and is sized by the height alone, so a wider dog
    // gets a longer body and not a bigger head.
    Circle(c, b.x1 - h * 0.3, b.y0 + h * 0.32, h * 0.28);
    Fill(c, it.main);
    Ellipse(c, b.x1 - h * 0.42, b.y0 + h * 0.32, h * 0.1, h * 0.22);
    Fill(c, it.accent);
    cairo_set_line_width(c, 2);
    cairo_move_to(c, b.x0 + w * 0.15, b.y1 - h * 0.6);
    cairo_line_to(c, b.x0 + 1.5, b.y0 + h * 0.3);
    Colour(c, it.main);
    cairo_stroke(c);
}

// The save and restore pair drops the clip, line width and line cap after each item, so none of
// them reaches the next.
void Draw(cairo_t* c, const Item& it) {
    cairo_save(c);
    // Nothing an item draws leaves its box.
    const Box b = it.Bounds();
    cairo_rectangle(c, b.x0, b.y0, b.Width(), b.Height());
    // Turns the box into the clip and clears it from the path. Without it, a stroke or curve that
    // strays could change pixels outside the zone made from this box.
    cairo_clip(c);
    switch (it.kind) {
        case Kind::Sun: Sun(c, it); break;
        case Kind::Cloud: Cloud(c, it); break;
        case Kind::Bird: Bird(c, it); break;
        case Kind::Kite: Kite(c, it); break;
        case Kind::Balloon: Balloon(c, it); break;
        case Kind::Building: Building(c, it); break;
        case Kind::Tree: Tree(c, it); break;
        case Kind::Pine: Pine(c, it); break;
        case Kind::Bush: Bush(c, it); break;
        case Kind::Flower: Flower(c, it); break;
        case Kind::Lamp: Lamp(c, it); break;
        case Kind::Sign: Sign(c, it); break;
        case Kind::Bench: Bench(c, it); break;
        case Kind::Car: Car(c, it); break;
        case Kind::Person: Person(c, it); break;
        case Kind::Dog: Dog(c, it); break;
    }
    cairo_restore(c);
}

bool IsBuilding(const Item& it) { return it.kind == Kind::Building; }

}  // namespace

Corvel::RgbaImage Paint(const Scene& scene) {
    // One picture at a time: cairo shares lock-free pools between threads that ThreadSanitizer
    // cannot see synchronised, and drawing is a small part of a level's cost.
    static std::mutex drawing;
    // Declared before the surface and the context, so it is released only after both are
    // destroyed.
    std::lock_guard lock(drawing);
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, PICTURE_WIDTH, PICTURE_HEIGHT), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()), cairo_destroy);
    cairo_t* c = cr.get();
    cairo_set_antialias(c, CAIRO_ANTIALIAS_GOOD);
    Background(c, scene);
    // Sky things, the hills, the buildings on the horizon, the ground, then what stands on it.
    for (const auto& it : scene.items)
        if (it.base < scene.horizon && !IsBuilding(it)) Draw(c, it);
    // The hills cover the lower parts of things in the sky. The tests on `base` before and after
    // are opposites, so an item exactly at the horizon is painted with the ground things, and none
    // is painted twice.
    Hills(c, scene);
    for (const auto& it : scene.items)
        if (IsBuilding(it)) Draw(c, it);
    // Comes after the buildings, so whatever part of them reaches below the horizon is hidden.
    Ground(c, scene);
    for (const auto& it : scene.items)
        if (it.base >= scene.horizon && !IsBuilding(it)) Draw(c, it);
    // Cairo may still hold drawing back; the flush must come before the pixels are read directly.
    cairo_surface_flush(surface.get());

    Corvel::RgbaImage image;
    image.width = PICTURE_WIDTH;
    image.height = PICTURE_HEIGHT;
    image.pixels.resize(std::size_t{PICTURE_WIDTH} * PICTURE_HEIGHT * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    // A row in cairo's memory may be longer than 800 * 4 bytes, so rows are found by the stride,
    // while the output is packed tightly.
    const int stride = cairo_image_surface_get_stride(surface.get());
    for (int y = 0; y < PICTURE_HEIGHT; ++y) {
        for (int x = 0; x < PICTURE_WIDTH; ++x) {
            std::uint32_t argb;
            // Each pixel is one 32-bit number in the machine's byte order. Copying it whole and
            // shifting gives the right channels on either byte order, which reading single bytes
            // would not.
            std::memcpy(&argb, data + static_cast<std::ptrdiff_t>(y) * stride + x * 4, 4);
            std::uint8_t* out = &image.pixels[(static_cast<std::size_t>(y) * PICTURE_WIDTH + x) * 4];
            // Opaque everywhere (the sky and the ground cover the picture), so no un-premultiplying.
            out[0] = static_cast<std::uint8_t>(argb >> 16);
            out[1] = static_cast<std::uint8_t>(argb >> 8);
            out[2] = static_cast<std::uint8_t>(argb);
            out[3] = 255;
        }
    }
    return image;
}

}  // namespace LevelGen
