/*
 * Turns a file number into two JPEGs and a shapes text, with one random stream seeded from the
 * number. The first scene is drawn and painted once; each attempt then copies it, edits the copy
 * and records one zone per edit. Painted pixels are compared before encoding, and the encoded
 * files are decoded and compared again with room for JPEG noise. A failed attempt leaves the
 * stream advanced, so the next one gets different edits. Since every choice comes from that
 * stream, adding, dropping or reordering a random draw changes the levels.
 */
#include "apps/levelgen/LevelGenerator.h"

#include "apps/levelgen/Painter.h"
#include "apps/levelgen/PictureDiff.h"
#include "game/level/ShapeFile.h"
#include "platform/engine/ImageCodec.h"

#include <algorithm>
#include <cmath>

namespace LevelGen {

namespace {

constexpr int kMaxAttempts = 40;
constexpr float kMaxZoneSide = 200;  // pixels
// This is 2 * 4 - 1 = 7. The cut runs where x + y = 7 from the footprint's corner, while the
// edit's own corner lies at least 4 in on both axes, so at x + y = 8 or more.
constexpr float kCornerCut = 2 * FOOTPRINT_MARGIN - 1;  // a cut this small never reaches the edit's box

// Items qualify only 8 pixels or more inside the picture, so their grown footprint is not clipped
// at the edge, and with a box of at least 250 square pixels.
bool Editable(const Item& it) {
    const Box b = it.Bounds();
    return it.kind != Kind::Building && b.x0 >= 8 && b.y0 >= 8 && b.x1 <= PICTURE_WIDTH - 8 &&
           b.y1 <= PICTURE_HEIGHT - 8 && b.Width() * b.Height() >= 250;
}

bool InSky(const Item& it) {
    return it.kind == Kind::Sun || it.kind == Kind::Cloud || it.kind == Kind::Bird || it.kind == Kind::Kite ||
           it.kind == Kind::Balloon;
}

// Rounds outwards so the zone has whole-pixel sides and loses none of the margin: an item from x
// 100.3 to 130.2 gets 96 to 135.
Box Footprint(const Box& b) {
    Box g = b.Grown(FOOTPRINT_MARGIN);
    return {std::max(0.0f, std::floor(g.x0)), std::max(0.0f, std::floor(g.y0)),
            std::min(float(PICTURE_WIDTH), std::ceil(g.x1)), std::min(float(PICTURE_HEIGHT), std::ceil(g.y1))};
}

// Eight x, y pairs, starting on the top edge and going clockwise on screen. The cut is at most a
// third of a side, so a box 15 wide is cut by 5 at each end and keeps 5 of straight edge.
std::vector<float> Octagon(const Box& b) {
    const float c = std::min({kCornerCut, b.Width() / 3, b.Height() / 3});
    return {b.x0 + c, b.y0, b.x1 - c, b.y0, b.x1, b.y0 + c, b.x1, b.y1 - c,
            b.x1 - c, b.y1, b.x0 + c, b.y1, b.x0, b.y1 - c, b.x0, b.y0 + c};
}

// Growing only the existing zone puts the gap between the two once, not twice.
bool Fits(const Box& f, const std::vector<Zone>& zones) {
    if (f.Width() > kMaxZoneSide || f.Height() > kMaxZoneSide) return false;
    for (const auto& z : zones)
        if (f.Overlaps(z.box.Grown(ZONE_GAP))) return false;
    return true;
}

bool OnPicture(const Box& b) { return b.x0 >= 4 && b.y0 >= 4 && b.x1 <= PICTURE_WIDTH - 4 && b.y1 <= PICTURE_HEIGHT - 4; }

// Draws one set of edits of `first` into `second`; false when fewer than MIN_EDITS fit.
bool DrawEdits(const Scene& first, Scene& second, std::vector<Zone>& zones, SceneRandom& r) {
    second = first;
    zones.clear();
    const int wanted = r.Int(MIN_EDITS, MAX_EDITS);
    std::vector<std::size_t> order;
    for (std::size_t i = 0; i < first.items.size(); ++i)
        if (Editable(first.items[i])) order.push_back(i);
    // Shuffles the editable items, so which of them get edited does not follow their order in the
    // scene.
    for (std::size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[static_cast<std::size_t>(r.Int(0, int(i) - 1))]);
    // Removals are only marked for now: erasing at once would shift the indexes that `order` and
    // `second.items` still share with the first scene.
    std::vector<bool> removed(second.items.size(), false);
    std::vector<Item> added;

    // Adds one random item and its zone, or returns false and changes neither list. The random
    // draws are spent either way.
    auto tryAdd = [&]() {
        const Kind kinds[] = {Kind::Person, Kind::Bush, Kind::Flower, Kind::Balloon, Kind::Sign, Kind::Bird, Kind::Dog, Kind::Lamp};
        const Kind k = kinds[r.Int(0, 7)];
        const bool sky = k == Kind::Balloon || k == Kind::Bird;
        const float base = sky ? r.Range(70, first.horizon - 25) : r.Range(first.horizon + 40, 492);
        Item it = MakeItem(k, r.Range(40, 760), base, r);
        const Box f = Footprint(it.Bounds());
        if (!OnPicture(it.Bounds()) || !Fits(f, zones)) return false;
        added.push_back(it);
        zones.push_back({EditKind::Add, f, Octagon(f)});
        return true;
    };

    for (std::size_t idx : order) {
        if (static_cast<int>(zones.size()) >= wanted) break;
        if (r.Chance(0.15) && tryAdd()) continue;
        const Item& was = first.items[idx];
        Item now = was;
        EditKind kind = static_cast<EditKind>(r.Int(0, 4));
        // Additions come through tryAdd alone, so an Add drawn here becomes a recolour.
        if (kind == EditKind::Add) kind = EditKind::Recolour;
        switch (kind) {
            case EditKind::Recolour:
                now.main = ContrastingColour(was.main, r);
                break;
            // `now` stays equal to `was`, so the footprint below is just the item's old box.
            case EditKind::Remove:
                break;
            case EditKind::Move: {
                const float dx = r.Range(14, 30) * (r.Chance(0.5) ? 1.0f : -1.0f);
                const float dy = InSky(was) ? 0.0f : r.Range(-6, 6);
                now.cx += dx;
                now.base += dy;
                break;
            }
            case EditKind::Resize: {
                // Both ranges stay well away from 1, so the change in size can be seen.
                const float k = r.Chance(0.5) ? r.Range(1.3f, 1.45f) : r.Range(0.6f, 0.72f);
                now.w *= k;
                now.h *= k;
                break;
            }
            case EditKind::Add:
                break;
        }
        // Covers the old and the new place: a moved item changes pixels where it was as well as
        // where it went.
        const Box f = Footprint(Box::Union(was.Bounds(), now.Bounds()));
        if (!OnPicture(now.Bounds()) || !Fits(f, zones)) continue;
        if (kind == EditKind::Remove)
            removed[idx] = true;
        else
            second.items[idx] = now;
        zones.push_back({kind, f, Octagon(f)});
    }
    // Too few items could be edited, so additions fill up to the minimum, with up to 20 tries for
    // each missing zone. Failing that, the whole set is given up.
    while (static_cast<int>(zones.size()) < MIN_EDITS) {
        bool any = false;
        for (int attempt = 0; attempt < 20 && !any; ++attempt) any = tryAdd();
        if (!any) return false;
    }
    std::vector<Item> kept;
    for (std::size_t i = 0; i < second.items.size(); ++i)
        if (!removed[i]) kept.push_back(second.items[i]);
    kept.insert(kept.end(), added.begin(), added.end());
    // Additions sit at the end of the list and moves may have changed a base, so the order is
    // restored before painting.
    SortByDepth(kept);
    second.items = std::move(kept);
    return true;
}

// The casts lose nothing, as Footprint has already rounded the box to whole pixels.
std::vector<Shape> ShapesOf(const std::vector<Zone>& zones) {
    std::vector<Shape> shapes;
    for (const auto& z : zones) {
        Shape s;
        s.x = static_cast<std::int32_t>(z.box.x0);
        s.y = static_cast<std::int32_t>(z.box.y0);
        s.width = static_cast<std::int32_t>(z.box.Width());
        s.height = static_cast<std::int32_t>(z.box.Height());
        s.path = z.path;
        shapes.push_back(std::move(s));
    }
    return shapes;
}

}  // namespace

const char* EditName(EditKind kind) {
    switch (kind) {
        case EditKind::Recolour: return "recolour";
        case EditKind::Remove: return "remove";
        case EditKind::Add: return "add";
        case EditKind::Move: return "move";
        case EditKind::Resize: return "resize";
    }
    return "?";
}

// The multiplier is odd, so multiplying modulo 2^64 maps different file numbers to different
// seeds, and the XOR keeps them different.
std::uint64_t SeedOf(int fileNumber) { return 0x5EED0000ull ^ (static_cast<std::uint64_t>(fileNumber) * 0x9E3779B97F4A7C15ull); }

bool SelfCheck(const std::vector<std::uint8_t>& firstJpeg, const std::vector<std::uint8_t>& secondJpeg,
               const std::string& shapesJson, std::string* error) {
    std::string why;
    const auto first = Corvel::DecodeImage(firstJpeg, &why);
    // The second picture is decoded only if the first one was, so `why` keeps the message of the
    // picture that failed.
    const auto second = first ? Corvel::DecodeImage(secondJpeg, &why) : std::nullopt;
    if (!first || !second) {
        if (error) *error = "picture does not decode: " + why;
        return false;
    }
    if (first->width != PICTURE_WIDTH || first->height != PICTURE_HEIGHT || second->width != PICTURE_WIDTH ||
        second->height != PICTURE_HEIGHT) {
        if (error) *error = "pictures are not 800 x 500";
        return false;
    }
    auto shapes = ShapeFile::Read(shapesJson, &why);
    if (!shapes) {
        if (error) *error = "shapes file: " + why;
        return false;
    }
    DiffLimits limits;
    // Decoded JPEGs differ slightly even where nothing was edited, so this comparison gets a noise
    // level that the one on painted pixels does without.
    limits.noiseLevel = JPEG_NOISE;
    return MeetsLimits(ComparePictures(*first, *second, std::move(*shapes), limits), limits, error);
}

// The first picture is painted and encoded once, outside the loop; only the edits are drawn again.
// On success `attempts` holds the number of the set that passed.
std::optional<GeneratedLevel> GenerateLevel(int fileNumber, std::string* error) {
    GeneratedLevel level;
    level.fileNumber = fileNumber;
    level.seed = SeedOf(fileNumber);
    SceneRandom r(level.seed);
    level.first = MakeScene(r);
    const Corvel::RgbaImage first = Paint(level.first);
    level.firstJpeg = Corvel::EncodeJpeg(first, JPEG_QUALITY);
    // Stands as the reason if DrawEdits fails every time; a failed comparison replaces it with its
    // own.
    std::string why = "no edit set fits the scene";
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        level.attempts = attempt;
        if (!DrawEdits(level.first, level.second, level.zones, r)) continue;
        const Corvel::RgbaImage second = Paint(level.second);
        const std::vector<Shape> shapes = ShapesOf(level.zones);
        // Drawn pixels first: nothing at all may change outside the zones.
        if (!MeetsLimits(ComparePictures(first, second, shapes), DiffLimits{}, &why)) continue;
        level.secondJpeg = Corvel::EncodeJpeg(second, JPEG_QUALITY);
        level.shapesJson = ShapeFile::Write(shapes);
        if (!SelfCheck(level.firstJpeg, level.secondJpeg, level.shapesJson, &why)) continue;
        return level;
    }
    if (error) *error = "level " + std::to_string(fileNumber) + ": " + why;
    return std::nullopt;
}

}  // namespace LevelGen
