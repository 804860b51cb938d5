/*
 * Drives the DifferenceChecker in a small built scene and checks what each tap leads to: a find, a
 * miss or nothing. PlayScreen builds the neighbours as fakes, two pictures and camera 1, and
 * activates the scene last. Screen taps then run through the gesture into the checker. The outcome
 * is read from the shapes' hasFinded flags, the spawned effects and one shared trace, to which the
 * fakes and the bound game events append, so the trace also pins the order of the calls. The
 * polygon test needs no scene, and the conversion tests and the tutorial's find call the checker
 * directly.
 */
#include "game/level/DifferenceChecker.h"

#include "game/level/LevelTuning.h"

#include "game/level/testing/FakeNeighbours.h"
#include "platform/engine/Device.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/World.h"
#include "platform/ui/GameEvents.h"
#include "platform/ui/Image.h"
#include "platform/ui/RawImage.h"
#include "platform/ui/TouchInput.h"

#include <gtest/gtest.h>

using namespace Corvel;

namespace {

// A rectangle zone given in file coordinates (y downwards).
Shape FileRect(float x0, float y0, float x1, float y1) {
    // The path is a flat list of x, y pairs running round the rectangle. ExtractPoints turns it
    // into picture-space points with y flipped at 500, so file y 50..150 becomes picture y
    // 350..450.
    Shape s;
    s.path = {x0, y0, x1, y0, x1, y1, x0, y1};
    s.ExtractPoints();
    return s;
}

// The play screen: two 800 x 500 pictures side by side on screen, camera 1 filming picture 1.
struct PlayScreen {
    // Declared first, so it is destroyed last: the raw pointers below point at objects that the
    // world's engine created.
    World world;
    Trace trace;
    GameObject& scene = world.engine().CreateObject("Scene");
    FakeLevelController* controller;
    FakeMarks* marks;
    FakeTutorial* tutorial;
    FakeLevelLoader* loader;
    Camera* cam1;
    std::array<RectTransform*, 2> pictures{};
    GameObject* viewRoot;
    DifferenceChecker* checker;
    // With 800 x 500 rectangles, picture 1 covers screen x 100..900, y 450..950 and picture 2 the
    // same x at y 1050..1550. They do not overlap, so a screen point belongs to at most one of
    // them.
    static constexpr Vector2 kPictureCentre[2] = {{500, 700}, {500, 1300}};

    explicit PlayScreen(std::vector<Shape> shapes) {
        // The scene stays inactive while it is built, which holds back the checker's Awake until
        // its fields are set and its neighbours exist. Activating earlier would make it look for
        // objects that are not there yet.
        scene.SetActive(false);
        auto& e = world.engine();
        controller = &e.CreateObject("LevelController", &scene).AddComponent<FakeLevelController>(&trace);
        marks = &e.CreateObject("Marks", &scene).AddComponent<FakeMarks>(&trace);
        tutorial = &e.CreateObject("Tutorial", &scene).AddComponent<FakeTutorial>(&trace);
        loader = &e.CreateObject("LevelLoader", &scene).AddComponent<FakeLevelLoader>();
        loader->current = std::make_shared<Level>();
        // A shape's index must equal its position in the array, since the tests expect the same
        // number in the trace and in level().shapes.
        for (std::size_t i = 0; i < shapes.size(); ++i) shapes[i].index = static_cast<int>(i);
        loader->current->shapes = std::move(shapes);

        auto& camObj = e.CreateObject("Camera1", &scene);
        // The checker takes this as the view's resting position. It is the centre of an 80 x 50
        // world-unit picture, which at ten units each is the 800 x 500 picture space.
        camObj.transform().localPosition = {40, 25, -10};
        cam1 = &camObj.AddComponent<Camera>();
        // The orthographic size is half the view's height: 25 shows 50 world units, and the 800 x
        // 500 texture's aspect of 1.6 makes that 80 across, exactly one whole picture.
        cam1->orthographicSize = 25;
        cam1->targetTexture = std::make_shared<RenderTexture>(800, 500);

        auto& canvas = e.CreateObject("Canvas", &scene);
        viewRoot = &e.CreateObject("ViewRoot", &canvas);
        // Off the origin on purpose of the miss test: an effect moved under this root without
        // keeping its world position would land 20 and 30 units away.
        viewRoot->transform().localPosition = {20, 30, 0};
        for (int i = 0; i < 2; ++i) {
            auto& pic = e.CreateObject("Picture" + std::to_string(i + 1), &canvas);
            pic.transform().localPosition = {kPictureCentre[i].x, kPictureCentre[i].y, 0};
            pictures[static_cast<std::size_t>(i)] = &pic.AddComponent<RectTransform>();
            pictures[static_cast<std::size_t>(i)]->size = {800, 500};
            pic.AddComponent<Image>();
            pic.AddComponent<TapGesture>();
        }

        auto& checkerObj = e.CreateObject("DifferenceChecker", &scene);
        checker = &checkerObj.AddComponent<DifferenceChecker>();
        checker->cam1 = cam1;
        checker->viewRoot = viewRoot;
        checker->tutorialTarget = {pictures[0], pictures[1]};
        checker->correctTemplate = ObjectTemplate("CorrectEffect", [](GameObject&) {});
        checker->missTemplate = ObjectTemplate("MissEffect", [](GameObject&) {});
        // From here the checker is awake. The camera position above is now its start position, so
        // later camera moves in the tests count as pan.
        scene.SetActive(true);

        for (auto* pic : pictures)
            pic->GetComponent<TapGesture>()->onTap.AddListener([this](const TapInfo& t) { checker->OnTap(t); });
        auto& events = GameEvents::Of(e);
        // Stands in for the controller's own handler. The count has to rise inside the send,
        // because the checker picks the counter slot of the find just made from it.
        events.Bind("OnFindClick", *controller, [this] {
            trace.push_back("OnFindClick");
            ++controller->found;  // the controller counts the find before the send returns
        });
        events.Bind("OnMissClick", *controller, [this] { trace.push_back("OnMissClick"); });
        GameEvents::Of(e).Send("OnLevelLoaded");
        checker->OnLevelLoaded();
        world.RunFrame();
    }

    Level& level() { return *loader->current; }
    // The screen point over picture point `p` (y upwards) of picture `i`, with the view at rest.
    static Vector2 ScreenOf(Vector2 p, int i) { return kPictureCentre[i] + p - Vector2{400, 250}; }
    // Takes a screen point, not a picture point. The frame run afterwards lets the tap take effect
    // before the test looks at the result.
    void Tap(Vector2 screen) {
        TouchInput::Of(world.engine()).Tap(screen);
        world.RunFrame();
    }
    // Valid only with the camera at rest, because ScreenOf ignores pan and zoom. Point (150, 400)
    // of picture 2 becomes screen (250, 1450). Zoomed tests work out the input themselves and call
    // Tap.
    void TapPicture(Vector2 p, int i = 0) { Tap(ScreenOf(p, i)); }
    // Finds spawned effects by their template's name, wherever they are parented. The result is
    // empty when none was spawned, so tests assert the size before indexing.
    std::vector<GameObject*> Named(const std::string& name) const {
        std::vector<GameObject*> out;
        for (auto* o : const_cast<World&>(world).engine().Objects())
            if (o->Name() == name) out.push_back(o);
        return out;
    }
};

}  // namespace

// The table fixes the polygon as half-open: left and lower edges belong to it, right and upper
// ones do not. Two zones sharing an edge therefore never both hold a point on it. Changing a
// strict comparison to a loose one flips the edge cases.
TEST(DifferenceChecker, PolygonTestDecidesEdgesAndVerticesByItsStrictComparisons) {
    const std::vector<PointModel> square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // A U: the notch between x 10 and 20 reaches down to y 10.
    const std::vector<PointModel> u{{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}};
    // All vertices lie on one y, so no edge has its ends on different sides of the ray and nothing
    // is crossed. The single vertex below behaves the same way.
    const std::vector<PointModel> line{{0, 0}, {10, 0}, {20, 0}};
    const std::vector<PointModel> dot{{5, 5}};
    const std::vector<PointModel> none;
    struct Case {
        const char* what;
        const std::vector<PointModel>* polygon;
        Vector2 point;
        bool inside;
    };
    // In the U, a ray to the right from (15, 20) crosses the sides at x 20 and x 30, an even
    // count, so the point is outside. From (5, 20) it crosses three sides and from (15, 5) one,
    // both odd, so those are inside.
    const Case cases[] = {
        {"centre", &square, {5, 5}, true},
        {"left of it", &square, {-1, 5}, false},
        {"right of it", &square, {15, 5}, false},
        {"on the left edge", &square, {0, 5}, true},
        {"on the right edge", &square, {10, 5}, false},
        {"on the lower edge", &square, {5, 0}, true},
        {"on the upper edge", &square, {5, 10}, false},
        {"at the lower-left vertex", &square, {0, 0}, true},
        {"at the upper-right vertex", &square, {10, 10}, false},
        {"just inside the right edge", &square, {9.99f, 5}, true},
        {"concave: left arm", &u, {5, 20}, true},
        {"concave: right arm", &u, {25, 20}, true},
        {"concave: in the notch", &u, {15, 20}, false},
        {"concave: below the notch", &u, {15, 5}, true},
        {"degenerate: collinear, on the line", &line, {5, 0}, false},
        {"degenerate: one vertex, on it", &dot, {5, 5}, false},
        {"empty polygon", &none, {0, 0}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DifferenceChecker::IsPointInsidePolygon(c.point, *c.polygon), c.inside) << c.what;
}

// The expected values follow centre + camera offset x 10 + (input - centre) x size / 25. In the
// last case x is 400 - 100 - 400 x 0.8 = -20: a view panned past the picture's edge gives a point
// outside the picture, and it is not clamped.
TEST(DifferenceChecker, ConvertTapUndoesThePanAndZoom) {
    PlayScreen s({});
    struct Case {
        Vector3 camera;
        float size;
        Vector2 input, picture;
    };
    const Case cases[] = {
        {{40, 25, -10}, 25, {123, 456}, {123, 456}},          // at rest the rectangle is the picture
        {{40, 25, -10}, 12.5f, {400, 250}, {400, 250}},       // 200 %: the centre stays the centre
        {{40, 25, -10}, 12.5f, {0, 0}, {200, 125}},
        {{42, 24, -10}, 12.5f, {400, 250}, {420, 240}},       // ten picture units per world unit
        {{42, 24, -10}, 12.5f, {800, 500}, {620, 365}},
        {{30, 20, -10}, 20, {0, 500}, {400 - 320 - 100, 250 + 200 - 50}},
    };
    for (const auto& c : cases) {
        // Only the camera moves. The start position taken at creation stays at (40, 25), so the
        // difference is the pan.
        s.cam1->gameObject().transform().localPosition = c.camera;
        s.cam1->orthographicSize = c.size;
        const Vector2 p = s.checker->ConvertTap(c.input);
        EXPECT_NEAR(p.x, c.picture.x, 1e-3);
        EXPECT_NEAR(p.y, c.picture.y, 1e-3);
    }
}

// The conversion agrees with what camera 1 really shows: a raw image on picture 1's rectangle
// showing the camera's texture, and picture 1 placed in the world where the camera starts.
TEST(DifferenceChecker, ConvertTapAgreesWithWhatTheCameraShows) {
    PlayScreen s({});
    auto& raw = s.pictures[0]->gameObject().AddComponent<RawImage>();
    raw.texture = s.cam1->targetTexture;
    auto& picture = s.world.engine().CreateObject("PictureSprite1");
    picture.transform().localPosition = {40, 25, 0};
    auto& sprite = picture.AddComponent<SpriteRenderer>();
    // 80 x 50 world units centred on (40, 25) span 0..80 and 0..50, so a world point's distance
    // from the lower-left bound, times ten, is its picture-space point.
    sprite.width = 80;
    sprite.height = 50;
    const WorldRect world = sprite.Bounds();

    const struct {
        Vector3 camera;
        float size;
    } views[] = {{{40, 25, -10}, 25}, {{50, 30, -10}, 12.5f}, {{35, 20, -10}, 18}};
    // The lower-left corner of picture 1, its centre, a point one unit inside the upper-right
    // corner and an uneven point between them.
    const Vector2 screens[] = {{100, 450}, {500, 700}, {899, 949}, {333, 812}};
    for (const auto& v : views) {
        s.cam1->gameObject().transform().localPosition = v.camera;
        s.cam1->orthographicSize = v.size;
        for (Vector2 screen : screens) {
            Vector2 local, uv;
            ASSERT_TRUE(s.pictures[0]->ScreenPointToLocalPoint(screen, local));
            // The local point is measured from the centred pivot, while ConvertTap counts from the
            // lower-left corner, hence the added half size: screen (100, 450) is local (-400,
            // -250) and input (0, 0).
            const Vector2 byTap = s.checker->ConvertTap(local + s.pictures[0]->size / 2);
            ASSERT_TRUE(raw.ScreenPointToUV(screen, uv));
            // The second route goes through the texture and the camera and uses none of the
            // checker's arithmetic. For the view at (50, 30) with size 12.5, the lower-left corner
            // shows world (30, 17.5), and both routes give (300, 175).
            const Vector3 w = s.cam1->ViewportToWorldPoint({uv.x, uv.y, 0});
            EXPECT_NEAR(byTap.x, (w.x - world.xMin) * 10, 1e-2);
            EXPECT_NEAR(byTap.y, (w.y - world.yMin) * 10, 1e-2);
        }
    }
}

TEST(DifferenceChecker, TapsOnEitherPictureFindTheZoneUnderThemAtAnyZoom) {
    // File y downwards: the zone covers picture y 350..450.
    PlayScreen s({FileRect(100, 50, 200, 150), FileRect(600, 300, 700, 400), FileRect(300, 300, 360, 360)});
    s.TapPicture({150, 400}, 1);
    EXPECT_TRUE(s.level().shapes[0].hasFinded);

    // Zoomed to 200 % and panned right and down: picture point (650, 150) sits at input
    // (650 - 450, 150 - 235) / 0.5 + (400, 250) = (800, 80) of the rectangle.
    s.cam1->orthographicSize = 12.5f;
    s.cam1->gameObject().transform().localPosition = {45, 23.5f, -10};
    // Input x 800 lies on the rectangle's right border, so the tap goes one unit left of it. At
    // this zoom that is half a picture unit: the tap lands at (649.5, 150), well inside zone 1.
    s.Tap(PlayScreen::kPictureCentre[0] + Vector2{800, 80} - Vector2{400, 250} - Vector2{1, 0});
    EXPECT_TRUE(s.level().shapes[1].hasFinded);
    // The second picture goes through the same view: picture point (330, 170) of zone 2 sits at
    // input (330 - 450, 170 - 235) / 0.5 + (400, 250) = (160, 120) of its rectangle.
    s.Tap(PlayScreen::kPictureCentre[1] + Vector2{160, 120} - Vector2{400, 250});
    EXPECT_TRUE(s.level().shapes[2].hasFinded);
    // Each find is recorded first, then its outlines show, then the event is sent. WriteZone must
    // come before the count rises, as the controller's interface asks.
    EXPECT_EQ(s.trace, (Trace{"WriteZone 0", "ShowMark 0", "OnFindClick", "WriteZone 1", "ShowMark 1", "OnFindClick",
                              "WriteZone 2", "ShowMark 2", "OnFindClick"}));
    // The camera is 5 right of and 1.5 below its start, so its centre in picture space is (400 +
    // 50, 250 - 15).
    EXPECT_NEAR(s.checker->cameraPos.x, 450, 1e-3);
    EXPECT_NEAR(s.checker->cameraPos.y, 235, 1e-3);
}

// Array order is priority, so swapping the two shapes would change the result. The search ends at
// the first shape that holds the point even when that shape is already found, which is why the
// second tap cannot fall through to zone 1.
TEST(DifferenceChecker, TheEarliestZoneDecidesAndAFoundZoneCostsNothing) {
    // Zones 0 and 1 overlap on picture x 150..200, y 350..400.
    PlayScreen s({FileRect(100, 100, 200, 150), FileRect(150, 100, 300, 200)});
    s.TapPicture({175, 375});  // the overlap: zone 0 wins
    EXPECT_TRUE(s.level().shapes[0].hasFinded);
    EXPECT_FALSE(s.level().shapes[1].hasFinded);
    s.trace.clear();

    s.TapPicture({175, 375});  // the overlap again: inside found zone 0, zone 1 is not tested
    s.TapPicture({120, 370});  // inside found zone 0 only
    EXPECT_FALSE(s.level().shapes[1].hasFinded);
    EXPECT_TRUE(s.trace.empty());

    s.TapPicture({250, 320});  // zone 1 alone
    EXPECT_TRUE(s.level().shapes[1].hasFinded);
    s.TapPicture({700, 50});  // outside every zone
    EXPECT_EQ(s.trace, (Trace{"WriteZone 1", "ShowMark 1", "OnFindClick", "OnMissClick"}));
}

TEST(DifferenceChecker, WithFoundZoneMissclickOnATapInAFoundZoneIsAMiss) {
    // Switches on just this one setting and passes the default through for the others. The source
    // is not tied to the fixture, so it has to be removed again at the end.
    LevelTuning::SetSource([](std::string_view key, bool def) { return key == "found_zone_missclick" ? true : def; });
    PlayScreen s({FileRect(0, 0, 100, 100), FileRect(200, 0, 300, 100)});
    const Vector2 zone0{50, 450};
    s.TapPicture(zone0);
    s.trace.clear();
    s.TapPicture(zone0);
    EXPECT_EQ(s.trace, Trace{"OnMissClick"});
    // Not during the tutorial's zoom step, and not while locked.
    s.tutorial->inZoom = true;
    s.TapPicture(zone0);
    s.tutorial->inZoom = false;
    // The hint is on zone 1, but the lock covers the whole level, so the tap in found zone 0 costs
    // nothing.
    s.controller->OnHintSet.Raise(1);
    s.TapPicture(zone0);
    // Still the single miss from before: neither the zoom step's tap nor the locked one added an
    // entry.
    EXPECT_EQ(s.trace, Trace{"OnMissClick"});
    // Restores the tuning for the tests that follow. The checks above are EXPECTs, which carry on
    // after a failure; an ASSERT there could leave the test before this line.
    LevelTuning::SetSource(nullptr);
}

TEST(DifferenceChecker, TheLockFollowsTheControllersEvents) {
    PlayScreen s({FileRect(0, 0, 100, 100), FileRect(200, 0, 300, 100), FileRect(400, 0, 500, 100)});
    auto& lc = *s.controller;
    const Vector2 zone0{50, 450}, zone1{250, 450}, zone2{450, 450}, outside{700, 100};

    lc.OnHintSet.Raise(1);
    // Raising the event by hand only locks the checker. The flag that lets this zone through the
    // lock sits on the shape, so the test sets it itself.
    s.level().shapes[1].hinted = true;
    ASSERT_TRUE(s.checker->isLocked);
    s.TapPicture(zone0);    // another unfound zone: nothing
    s.TapPicture(outside);  // outside every zone: no miss
    EXPECT_TRUE(s.trace.empty());
    s.TapPicture(zone1);  // the hinted zone is found
    EXPECT_EQ(s.trace, (Trace{"WriteZone 1", "ShowMark 1", "OnFindClick"}));

    // Unlocking comes from this event. The tap on zone 0, ignored above, now finds it.
    lc.OnAllHintUsed.Raise();
    EXPECT_FALSE(s.checker->isLocked);
    s.TapPicture(zone0);
    EXPECT_TRUE(s.level().shapes[0].hasFinded);

    lc.OnLevelComplete.Raise();  // locked until the next start: nothing is found, nothing costs
    s.trace.clear();
    s.TapPicture(zone2);
    s.TapPicture(outside);
    EXPECT_FALSE(s.level().shapes[2].hasFinded);
    EXPECT_TRUE(s.trace.empty());

    // A miss is what shows the unlock here: while locked, the same outside tap left no trace.
    lc.OnLevelStarted.Raise();
    s.TapPicture(outside);
    EXPECT_EQ(s.trace, Trace{"OnMissClick"});
}

TEST(DifferenceChecker, IgnoresTapsOutsideARunningLevelAndVibratesAsSet) {
    PlayScreen s({FileRect(0, 0, 100, 100)});
    auto& device = s.world.device();
    // Outside a running level the tap is dropped before the vibration as well as before the hit
    // test.
    s.controller->inLevel = false;
    s.TapPicture({50, 450});
    EXPECT_FALSE(s.level().shapes[0].hasFinded);
    EXPECT_TRUE(device.Haptics().empty());

    s.controller->inLevel = true;
    // Zero turns the vibration off. The level runs again, so the missing haptic comes from the
    // setting alone.
    s.world.prefs().SetInt("vibration", 0);
    s.TapPicture({700, 100});
    EXPECT_TRUE(device.Haptics().empty());
    s.world.prefs().DeleteKey("vibration");  // default 1
    s.TapPicture({50, 450});
    // One entry for the whole test: the two earlier taps added none.
    EXPECT_EQ(device.Haptics(), std::vector<HapticPreset>{HapticPreset::MediumImpact});
    EXPECT_TRUE(s.level().shapes[0].hasFinded);
}

TEST(DifferenceChecker, TheTutorialsZoomStepCountsNoMissAndEveryTapEndsIt) {
    PlayScreen s({FileRect(0, 0, 100, 100)});
    s.tutorial->inZoom = true;
    // The step suppresses the miss, yet the tap still reports to the tutorial. The next tap shows
    // that a find goes through in full and reports too.
    s.TapPicture({700, 100});
    EXPECT_TRUE(s.trace.empty());
    EXPECT_EQ(s.tutorial->removeZoomCalls, 1);
    s.TapPicture({50, 450});
    EXPECT_EQ(s.tutorial->removeZoomCalls, 2);
    EXPECT_EQ(s.trace, (Trace{"WriteZone 0", "ShowMark 0", "OnFindClick"}));
}

TEST(DifferenceChecker, EffectsAppearWhereTheFingerWas) {
    PlayScreen s({FileRect(0, 0, 100, 100)});
    // Counter slots: each has a found indicator and a force-field carrier.
    auto& e = s.world.engine();
    auto& container = e.CreateObject("Container");
    for (int i = 0; i < 2; ++i) {
        // Child order matters: the found indicator is child 0 and the force-field carrier child 1,
        // as the controller's Container() promises.
        auto& slot = e.CreateObject("Slot" + std::to_string(i), &container);
        e.CreateObject("Found", &slot);
        e.CreateObject("Field" + std::to_string(i), &slot);
    }
    s.controller->container = &container;
    std::vector<std::string> linked;
    s.checker->linkForceField = [&](GameObject& effect, GameObject& field) {
        linked.push_back(effect.Name() + " -> " + field.Name());
    };

    s.TapPicture({30, 470}, 1);  // local (-370, 220) on picture 2
    const auto found = s.Named("CorrectEffect");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->Parent(), &s.pictures[1]->gameObject());
    EXPECT_EQ(found[0]->transform().localPosition, (Vector3{-370, 220, 0}));
    // The first find fills slot 0, whose child 1 is Field0. This holds only if the link is made
    // after the send has raised the count to 1.
    EXPECT_EQ(linked, std::vector<std::string>{"CorrectEffect -> Field0"});

    s.TapPicture({600, 100});  // a miss at local (200, -150) of picture 1: kept in place under the view root
    const auto missed = s.Named("MissEffect");
    ASSERT_EQ(missed.size(), 1u);
    EXPECT_EQ(missed[0]->Parent(), s.viewRoot);
    // Picture 1's centre (500, 700) plus (200, -150). Under the view root, which is offset by (20,
    // 30), the effect's local position differs from this.
    const Vector3 w = missed[0]->WorldPosition();
    EXPECT_FLOAT_EQ(w.x, 700);
    EXPECT_FLOAT_EQ(w.y, 550);
    EXPECT_EQ(s.trace.back(), "OnMissClick");
}

TEST(DifferenceChecker, TheTutorialsFindWritesNoZoneRecord) {
    PlayScreen s({FileRect(0, 0, 100, 100), FileRect(200, 0, 300, 100)});
    // The point is taken as local to the picture's centre and used directly as the effect's
    // position, with no conversion through the camera.
    s.checker->OnFindClick(1, {12, 34}, 1);
    EXPECT_TRUE(s.level().shapes[1].hasFinded);
    EXPECT_EQ(s.trace, (Trace{"ShowMark 1", "OnFindClick"}));
    const auto found = s.Named("CorrectEffect");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0]->Parent(), &s.pictures[1]->gameObject());
    EXPECT_EQ(found[0]->transform().localPosition, (Vector3{12, 34, 0}));

    // A zone number the level does not have is refused.
    for (int bad : {-1, 2}) s.checker->OnFindClick(bad, {0, 0}, 0);
    // Neither -1 nor 2, one past the last zone, added an entry to the two of the valid find.
    EXPECT_EQ(s.trace.size(), 2u);
}

// The checker's links must notice that a neighbour is gone, or the tap and the unsubscription at
// destroy would reach freed memory. The marks and the loader stay alive, so it is the missing
// controller that stops the tap.
TEST(DifferenceChecker, OutlivesItsNeighbours) {
    PlayScreen s({FileRect(0, 0, 100, 100)});
    GameObject::Destroy(&s.controller->gameObject());
    GameObject::Destroy(&s.tutorial->gameObject());
    s.world.RunFrame();  // their memory is freed
    s.TapPicture({50, 450});  // no controller: no level runs
    EXPECT_FALSE(s.level().shapes[0].hasFinded);
    GameObject::Destroy(&s.checker->gameObject());  // nothing left to unsubscribe from
    s.world.RunFrame();
}
