/*
 * Checks the outlines and the hint flight by running the real MarksController and Mark in a small
 * engine world, with fakes for the level controller and the loader. A scene is built inactive,
 * linked, then activated; a test loads a level, runs one frame so that the marks take their start
 * points, and acts through the controller or on a mark directly. Results are read from line
 * widths, flags, object positions, the trace of controller calls and the log. Table-driven tests
 * build a fresh scene for a case wherever marks are involved.
 */
#include "game/level/MarksController.h"

#include "game/level/testing/FakeNeighbours.h"
#include "platform/engine/World.h"
#include "platform/ui/LineRenderer.h"
#include "platform/ui/ParticleSystem.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Corvel;

namespace {

constexpr const char* kParticle = "HintParticle";

// A zone from points in picture space (origin at the lower-left corner, y upwards).
Shape Zone(std::vector<PointModel> points) {
    Shape s;
    s.points = std::move(points);
    return s;
}
// A 100-unit square with its lower-left corner at (x, y), counter-clockwise from that corner.
Shape Square(int x, int y) { return Zone({{x, y}, {x + 100, y}, {x + 100, y + 100}, {x, y + 100}}); }

// The play screen's parts the marks use: the pictures' mark holders in the world (picture units,
// ten to a world unit), the two on-screen pictures and the view the flights cross, all plain
// objects so that positions read straight off.
struct MarksScene {
    World world;
    Trace trace;
    // Created through the world, so the world has to be declared above it: members are initialised
    // in the order of declaration.
    GameObject& scene = world.engine().CreateObject("Scene");
    FakeLevelController* controller;
    FakeLevelLoader* loader;
    GameObject *pic1, *pic2, *raw1, *raw2, *rootView, *button;
    MarksController* marks;
    // The zones whose hint the marks closed at the controller, in order.
    std::vector<int> HintsClosed() const {
        std::vector<int> out;
        // The prefix with its space is nine characters long, so the zone's number starts at
        // position 9: "HintUsed 1" yields 1.
        for (const auto& t : trace)
            if (t.rfind("HintUsed ", 0) == 0) out.push_back(std::stoi(t.substr(9)));
        return out;
    }

    explicit MarksScene(std::vector<Shape> shapes) {
        // The scene stays inactive while it is put together, so MarksController::Awake runs only
        // at the SetActive(true) below, when the controller and the loader it searches for exist
        // and its fields are set.
        scene.SetActive(false);
        auto& e = world.engine();
        controller = &e.CreateObject("LevelController", &scene).AddComponent<FakeLevelController>(&trace);
        loader = &e.CreateObject("LevelLoader", &scene).AddComponent<FakeLevelLoader>();
        SetLevel(std::move(shapes));
        pic1 = &e.CreateObject("Marks1", &scene);
        pic2 = &e.CreateObject("Marks2", &scene);
        pic2->transform().localPosition = {100, 0, 0};
        // The holders are scaled and the on-screen pictures are not, so picture units can be read
        // straight off in the root view.
        for (auto* p : {pic1, pic2}) p->transform().localScale = {0.1f, 0.1f, 1};
        rootView = &e.CreateObject("View", &scene);
        raw1 = &e.CreateObject("Picture1", rootView);
        // With the pictures 300 above and below the view's origin, a start point at (-100, 200)
        // gives destinations (-100, 500) and (-100, -100), which tell the two flights apart.
        raw1->transform().localPosition = {0, 300, 0};
        raw2 = &e.CreateObject("Picture2", rootView);
        raw2->transform().localPosition = {0, -300, 0};
        button = &e.CreateObject("HintButton", &scene);
        button->transform().localPosition = {300, -800, 0};

        auto& marksObject = e.CreateObject("MarksController", &scene);
        marks = &marksObject.AddComponent<MarksController>();
        marks->markTemplate = ObjectTemplate("Mark", [](GameObject& o) {
            o.AddComponent<LineRenderer>();
            // A width other than the default of 1 shows that the template's value is the one used
            // when the zone is found.
            o.AddComponent<Mark>().shownWidth = 4;
            GameObject::Create("Sparkle", &o).AddComponent<ParticleSystem>();
        });
        // The flying particle is a bare object; its name is what Particles() recognises it by.
        marks->particle = ObjectTemplate(kParticle, [](GameObject&) {});
        marks->pic1 = pic1;
        marks->pic2 = pic2;
        marks->raw1 = raw1;
        marks->raw2 = raw2;
        marks->rootView = rootView;
        marks->buttonPos = button;
        scene.SetActive(true);
    }
    void SetLevel(std::vector<Shape> shapes) {
        // Makes a new Level each time and numbers its shapes by position. The outlines change only
        // at the next Load().
        loader->current = std::make_shared<Level>();
        for (std::size_t i = 0; i < shapes.size(); ++i) shapes[i].index = static_cast<int>(i);
        loader->current->shapes = std::move(shapes);
    }
    // Builds the marks; they take their start points at their first frame.
    void Load() {
        marks->OnLevelLoaded();
        world.RunFrame();
    }
    // The entry must exist and hold a live mark: at() throws past the end, and the reference is
    // dereferenced without a check.
    Mark& Entry(int i) { return *marks->marks.at(static_cast<std::size_t>(i)).Get(); }
    LineRenderer& Line(int i) { return *Entry(i).GetComponent<LineRenderer>(); }
    // The two pictures are children of the view as well, hence the filter by name. After one hint
    // the order is flight and destination of picture 1, then flight and destination of picture 2,
    // because StartParticles moves each pair under the view in that order.
    std::vector<GameObject*> Particles() const {
        std::vector<GameObject*> out;
        for (auto* c : rootView->Children())
            if (c->Name() == kParticle) out.push_back(c);
        return out;
    }
};

Vector2 Centred(PointModel p) { return {static_cast<float>(p.x) - 400, static_cast<float>(p.y) - 250}; }

TEST(MarksControllerTest, EveryZoneGetsAnInvisibleOutlineOnEachPictureInOrder) {
    MarksScene s({Square(100, 100), Square(500, 300), Square(300, 50)});
    s.Load();
    ASSERT_EQ(s.marks->marks.size(), 6u);
    EXPECT_EQ(s.marks->shapeCount, 3);
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Entries 0 and 1 belong to zone 0, 2 and 3 to zone 1, 4 and 5 to zone 2; even entries are
        // on the first picture.
        EXPECT_EQ(s.Entry(i).index, i / 2);
        EXPECT_EQ(s.Entry(i).gameObject().Parent(), i % 2 == 0 ? s.pic1 : s.pic2);
        EXPECT_EQ(s.Line(i).startWidth, 0);
        EXPECT_EQ(s.Line(i).endWidth, 0);
        EXPECT_FALSE(s.Entry(i).IsClicked());
    }
    // Picture space to centre-based units.
    EXPECT_EQ(s.Line(2).GetPosition(0), (Vector2{100, 50}));
    // Entry 3 is zone 1 on the second picture, and its third corner (600, 400) lies 200 and 150
    // units from the centre.
    EXPECT_EQ(s.Line(3).GetPosition(2), (Vector2{200, 150}));

    // A second load replaces the set.
    const Ref<Mark> old = s.marks->marks[0];
    s.SetLevel({Square(300, 300)});
    s.Load();
    // The reference empties because the old outline was destroyed, not just dropped from the list.
    EXPECT_FALSE(old);
    EXPECT_EQ(s.marks->marks.size(), 2u);
    EXPECT_EQ(s.pic1->Children().size(), 1u);
}

TEST(MarksControllerTest, OutlinesAreSimplifiedAndClosedOnlyWhenMoreThanFourPointsRemain) {
    struct Case {
        const char* name;
        std::vector<PointModel> path;
        std::vector<PointModel> expected;  // in picture space
    };
    // Closing replaces the last point that is left. In the midpoint case eight points simplify to
    // the four corners and the end point (100, 150), which makes five, and that end point then
    // turns into (100, 100). With three or four points left nothing is replaced.
    const Case cases[] = {
        {"an open square keeps its four corners", {{100, 100}, {200, 100}, {200, 200}, {100, 200}},
         {{100, 100}, {200, 100}, {200, 200}, {100, 200}}},
        {"a square given closed stays closed", {{100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 100}},
         {{100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 100}}},
        {"a pentagon's last corner becomes its first", {{100, 100}, {200, 100}, {250, 150}, {200, 200}, {100, 200}},
         {{100, 100}, {200, 100}, {250, 150}, {200, 200}, {100, 100}}},
        {"points on a side within a unit drop, a point two units off stays",
         {{100, 100}, {150, 101}, {200, 100}, {200, 200}, {150, 198}, {100, 200}},
         {{100, 100}, {200, 100}, {200, 200}, {150, 198}, {100, 100}}},
        {"the midpoints of a square's sides drop and leave four corners and the last point",
         {{100, 100}, {150, 100}, {200, 100}, {200, 150}, {200, 200}, {150, 200}, {100, 200}, {100, 150}},
         {{100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 100}}},
        {"a triangle stays open", {{100, 100}, {200, 100}, {150, 200}}, {{100, 100}, {200, 100}, {150, 200}}},
        {"an empty zone has an empty outline", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MarksScene s({Zone(c.path)});
        s.Load();
        for (int entry : {0, 1}) {
            std::vector<Vector2> expected;
            for (auto p : c.expected) expected.push_back(Centred(p));
            EXPECT_EQ(s.Line(entry).Positions(), expected);
        }
    }
}

TEST(MarksControllerTest, TheStartPointIsTheFirstLeftmostPoint) {
    struct Case {
        std::vector<Vector2> points;
        Vector3 point;
        int index;
    };
    const Case cases[] = {
        {{{5, 1}, {-3, 2}, {4, 0}}, {-3, 2, 0}, 1},
        {{{0, 0}, {-3, 2}, {-3, -7}}, {-3, 2, 0}, 1},  // the first of equals
        {{{7, 9}}, {7, 9, 0}, 0},
        {{}, {0, 0, 0}, 0},
    };
    World world;
    auto& line = world.engine().CreateObject("Line").AddComponent<LineRenderer>();
    for (const auto& c : cases) {
        line.SetPositions(c.points);
        // Both results start from values that no case expects, so the line without points shows
        // that the function resets them itself.
        Vector3 point{1, 1, 1};
        int index = -1;
        Mark::FindStartPoint(line, point, index);
        EXPECT_EQ(point, c.point);
        EXPECT_EQ(index, c.index);
    }
}

TEST(MarksControllerTest, AFoundZoneShowsBothOutlinesAndClosesItsHintForEach) {
    MarksScene s({Square(100, 100), Square(500, 300)});
    s.Load();
    s.marks->ShowMark(1);
    for (int entry : {2, 3}) {
        EXPECT_EQ(s.Line(entry).startWidth, 4);
        EXPECT_EQ(s.Line(entry).endWidth, 4);
        EXPECT_TRUE(s.Entry(entry).IsClicked());
        EXPECT_TRUE(s.Entry(entry).IsHintClicked());
        EXPECT_EQ(s.Entry(entry).transform().localPosition.z, Mark::SHOWN_Z);
    }
    // Both outlines of the zone report to the controller, so it hears zone 1 twice for one find.
    EXPECT_EQ(s.HintsClosed(), (std::vector<int>{1, 1}));
    EXPECT_EQ(s.Line(0).startWidth, 0);
    EXPECT_FALSE(s.Entry(1).IsClicked());
    // Zone 7 would be entries 14 and 15, beyond the four that exist, so neither an outline nor the
    // controller is touched.
    s.marks->ShowMark(7);  // no such zone
    EXPECT_EQ(s.HintsClosed().size(), 2u);
}

TEST(MarksControllerTest, EveryEndOfTheLevelRemovesTheMarksAndTheNextLoadBuildsAFreshSet) {
    struct Case {
        const char* name;
        std::function<void(FakeLevelController&)> end;
    };
    // OnLevelEnded is raised with both of its values because the marks must go whether or not a
    // next level follows.
    const Case cases[] = {
        {"next level", [](FakeLevelController& c) { c.OnLevelEnded.Raise(true); }},
        {"ended", [](FakeLevelController& c) { c.OnLevelEnded.Raise(false); }},
        {"reloaded", [](FakeLevelController& c) { c.OnLevelReloaded.Raise(); }},
        {"exit", [](FakeLevelController& c) { c.OnLevelExit.Raise(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MarksScene s({Square(100, 100), Square(500, 300)});
        s.Load();
        // A copy of the references is needed, as the controller empties its own list during the
        // event.
        const auto old = s.marks->marks;
        c.end(*s.controller);
        EXPECT_TRUE(s.marks->marks.empty());
        for (const auto& m : old) EXPECT_FALSE(m);
        EXPECT_TRUE(s.pic1->Children().empty());
        s.SetLevel({Square(300, 300)});
        s.Load();
        EXPECT_EQ(s.marks->marks.size(), 2u);
    }
}

TEST(MarksControllerTest, FlightLegsFollowTheSidewaysBowInElevenSteps) {
    const Vector3 from{300, -800, -10}, to{-100, 500, -10};
    const auto legs = MarksController::FlightLegs(from, to);
    ASSERT_EQ(legs.size(), 11u);
    struct Row {
        int leg;
        float x, y;  // straight line plus the bow 4 h t - 4 h t^2 with h = -200
    };
    // Leg 1 is t = 0.1: the straight line gives x = 300 - 40, and the bow adds -80 + 8 = -72, so x
    // is 188. At t = 0.5 the bow is at its full -200, and at t = 1 it is back to 0.
    const Row rows[] = {{0, 300, -800}, {1, 300 - 40 - 72, -800 + 130}, {5, 100 - 200, -150}, {9, -60 - 72, 370},
                        {10, -100, 500}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.leg);
        // The steps are sums of 0.1 in float, so x and y are compared with a tolerance; z is
        // assigned outright and can be compared exactly.
        EXPECT_NEAR(legs[static_cast<std::size_t>(r.leg)].x, r.x, 0.01);
        EXPECT_NEAR(legs[static_cast<std::size_t>(r.leg)].y, r.y, 0.01);
        EXPECT_EQ(legs[static_cast<std::size_t>(r.leg)].z, MarksController::FLIGHT_Z);
    }
}

// Steps frames until `done`, recording where each flight particle stands after every frame.
std::vector<std::vector<Vector3>> Fly(MarksScene& s, const std::function<bool()>& done, double limit = 10) {
    // The trails are sized by the particles present at the call, so the hint must have been
    // started before it.
    std::vector<std::vector<Vector3>> trails(s.Particles().size());
    const auto particles = s.Particles();
    s.world.RunUntil([&] {
        // Positions are recorded before the end condition is tested, so the frame in which the
        // flight arrives is part of the trail.
        for (std::size_t i = 0; i < particles.size(); ++i)
            if (particles[i]->IsAlive()) trails[i].push_back(particles[i]->transform().localPosition);
        return done();
    }, limit);
    return trails;
}

TEST(MarksControllerTest, AHintFliesFromTheButtonThroughEveryLegToTheZoneOnBothPictures) {
    // Zone 0's leftmost point is (300, 450): (-100, 200) from the picture's centre.
    MarksScene s({Zone({{350, 400}, {400, 450}, {300, 450}}), Square(500, 300)});
    s.Load();
    s.marks->ShowHint(0);
    const auto particles = s.Particles();
    ASSERT_EQ(particles.size(), 4u);  // one flying and one at the destination per picture
    // The flying ones start at the button, in front.
    EXPECT_EQ(particles[0]->transform().localPosition, (Vector3{300, -800, -10}));
    // The picture's place (0, 300) plus the start point (-100, 200), with z set in front by
    // FLIGHT_Z.
    EXPECT_EQ(particles[1]->transform().localPosition, (Vector3{-100, 500, -10}));
    EXPECT_EQ(particles[3]->transform().localPosition, (Vector3{-100, -100, -10}));

    const double start = s.world.engine().Time();
    const auto trails = Fly(s, [&] { return s.Entry(0).IsHintActivated() && s.Entry(1).IsHintActivated(); });
    ASSERT_TRUE(s.Entry(0).IsHintActivated());
    // Eleven legs at 2500 units a second: at least their length in time, plus a frame or two each.
    const auto legs1 = MarksController::FlightLegs({300, -800, -10}, {-100, 500, -10});
    // Adds up the straight distances between leg ends, which is the path the particle really
    // takes, rather than the length of a smooth curve.
    float length = 0;
    for (std::size_t i = 1; i < legs1.size(); ++i)
        length += Vector2::Distance({legs1[i - 1].x, legs1[i - 1].y}, {legs1[i].x, legs1[i].y});
    const double took = s.world.engine().Time() - start;
    EXPECT_GE(took, length * MarksController::FLIGHT_SECONDS_PER_UNIT);
    // The allowance is three frames at 60 per second for each of eleven legs, 0.55 s in all, since
    // a leg starts only after the coroutine has noticed the end of the one before.
    EXPECT_LE(took, length * MarksController::FLIGHT_SECONDS_PER_UNIT + 11 * 3 / 60.0);
    // Each flight stands exactly on every leg end on its way, in order.
    const auto legs2 = MarksController::FlightLegs({300, -800, -10}, {-100, -100, -10});
    // Trails 0 and 2 are the flying particles; 1 and 3 stand still at the destinations.
    for (auto [trail, legs] : {std::pair{&trails[0], &legs1}, std::pair{&trails[2], &legs2}}) {
        // The counter moves on only when the particle stands on the next expected leg end, and by
        // at most one per recorded frame. It reaches the full count only if no leg end was skipped
        // and the order was kept.
        std::size_t next = 0;
        for (const Vector3& p : *trail)
            if (next < legs->size() && std::abs(p.x - (*legs)[next].x) < 1e-3 && std::abs(p.y - (*legs)[next].y) < 1e-3)
                ++next;
        EXPECT_EQ(next, legs->size());
        // Bowed left of the straight line, never past the leg ends (x = -148 at t 0.7 and 0.8).
        float minX = 1e9;
        // At t = 0.7 the straight line is at x = 20 and the bow adds -168; at t = 0.8 they are -20
        // and -128. Both give -148, well left of the destination at -100.
        for (const Vector3& p : *trail) minX = std::min(minX, p.x);
        EXPECT_NEAR(minX, -148, 1e-3);
    }
    EXPECT_FALSE(s.Entry(2).IsHintActivated());
    EXPECT_EQ(s.Line(0).startWidth, 0) << "a hint does not show the outline";
    EXPECT_TRUE(s.Entry(0).child->GetComponent<ParticleSystem>()->IsPlaying());

    // The particles go 2 s after their flight's arrival (picture 1's, the longer, came last).
    const Ref<GameObject> flight1 = particles[0], destination1 = particles[1];
    s.world.Advance(1.9);
    EXPECT_TRUE(flight1 && destination1);
    // The two advances make 2.1 s, just past the linger time of 2 s, while the first alone stays
    // just short of it.
    s.world.Advance(0.2);
    EXPECT_TRUE(s.Particles().empty());
}

TEST(MarksControllerTest, TwoHintsInARowFlyApart) {
    MarksScene s({Square(100, 100), Square(500, 300)});
    s.Load();
    s.marks->ShowHint(0);
    s.world.RunFrames(5);
    s.marks->ShowHint(1);
    // Two hints, two pictures, and a flying and a destination particle for each: the second hint
    // neither replaces nor waits for the first.
    EXPECT_EQ(s.Particles().size(), 8u);
    ASSERT_TRUE(s.world.RunUntil([&] {
        for (int i = 0; i < 4; ++i)
            if (!s.Entry(i).IsHintActivated()) return false;
        return true;
    }, 10));
}

// The line points the sparkle of entry `entry` stands on, in the order it reaches them.
std::vector<int> SparkleStops(MarksScene& s, int entry, int count) {
    std::vector<int> stops;
    const auto& points = s.Line(entry).Positions();
    GameObject* sparkle = s.Entry(entry).child.Get();
    s.world.RunUntil([&] {
        const Vector3 p = sparkle->transform().localPosition;
        // Exact comparison works because a finished leg leaves the sparkle on the very coordinates
        // of its target. Frames between two points match nothing and add no stop.
        for (std::size_t i = 0; i < points.size(); ++i)
            if (p.x == points[i].x && p.y == points[i].y) {
                // A closed outline's last point is its first: it counts as point 0.
                const int at = static_cast<int>(i);
                // The sparkle can stand on one point for several frames, and a closed run has a
                // leg of no length at point 1 after wrapping, so repeats in a row count once.
                if (stops.empty() || stops.back() != at) stops.push_back(at);
                break;
            }
        return static_cast<int>(stops.size()) >= count;
    }, 30);
    return stops;
}

TEST(MarksControllerTest, TheSparkleRunsAroundTheOutlineFromItsStartPointAndWraps) {
    struct Case {
        const char* name;
        std::vector<PointModel> path;
        std::vector<int> stops;
    };
    // In the open case points 2 and 3 are equally far left and the first of them wins. In the
    // closed case the sixth point (100, 150) has been overwritten by (100, 100), so the run passes
    // 0 to 4, stands on point 0 again and goes on to 1.
    const Case cases[] = {
        // Leftmost first is point 2; four points: from the last back to point 0.
        {"open", {{200, 100}, {200, 200}, {100, 200}, {100, 100}}, {2, 3, 0, 1, 2, 3, 0}},
        // Closed: the last point repeats point 0, so the run goes on to point 1.
        {"closed", {{100, 100}, {200, 100}, {250, 150}, {200, 200}, {120, 220}, {100, 150}},
         {0, 1, 2, 3, 4, 0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MarksScene s({Zone(c.path)});
        s.Load();
        // Calls the mark directly, which starts the run without a flight before it.
        s.Entry(0).ShowHint();
        EXPECT_EQ(SparkleStops(s, 0, static_cast<int>(c.stops.size())), c.stops);
        EXPECT_TRUE(s.Entry(0).IsHintActivated());
        EXPECT_EQ(s.Line(0).startWidth, 0);
    }
}

TEST(MarksControllerTest, FindingTheZoneStopsTheSparkleWhereItStands) {
    MarksScene s({Square(100, 100)});
    s.Load();
    s.Entry(0).ShowHint();
    // A side of 100 units takes 0.3 s, so after half a second the sparkle has left its start
    // point, and the 2 s given below are ample for the leg under way.
    s.world.Advance(0.5);
    s.marks->ShowMark(0);
    const Vector3 at = s.Entry(0).child->transform().localPosition;
    s.world.Advance(2);  // the leg under way ends, then the run
    const Vector3 later = s.Entry(0).child->transform().localPosition;
    s.world.Advance(2);
    EXPECT_EQ(s.Entry(0).child->transform().localPosition, later);
    // (-300, -150) is the start point, corner (100, 100) seen from the centre; being elsewhere
    // proves that the run had begun.
    EXPECT_NE(at, (Vector3{-300, -150, 0}));
    EXPECT_FALSE(s.Entry(0).IsHintActivated());
    EXPECT_FALSE(s.Entry(0).child->GetComponent<ParticleSystem>()->IsPlaying());
}

TEST(MarksControllerTest, AZoneFoundWhileItsHintFliesShowsAtOnceAndItsSparkleNeverRuns) {
    MarksScene s({Square(100, 100)});
    s.Load();
    s.marks->ShowHint(0);
    s.world.RunFrames(10);
    s.marks->ShowMark(0);
    EXPECT_EQ(s.Line(0).startWidth, 4);
    const Vector3 start = s.Entry(0).StartPoint();
    // The find cleared this flag, but the arriving hint sets it again, so it can serve here as the
    // sign that the flight has landed.
    ASSERT_TRUE(s.world.RunUntil([&] { return s.Entry(0).IsHintActivated(); }, 10));
    s.world.Advance(2);
    // The run ends at its first test of the found flag, before a leg starts, so the sparkle is
    // still on its start point.
    EXPECT_EQ(s.Entry(0).child->transform().localPosition, start);
    EXPECT_FALSE(s.Entry(0).child->GetComponent<ParticleSystem>()->IsPlaying());
}

TEST(MarksControllerTest, AFlightStillGoingWhenTheLevelIsReloadedLandsOnNothing) {
    MarksScene s({Square(100, 100)});
    s.Load();
    s.marks->ShowHint(0);
    s.world.RunFrames(10);
    s.controller->OnLevelReloaded.Raise();
    // The new outlines have the same indices as the removed ones. A flight that looked its entry
    // up on arrival would wake them; the reference taken at the start is empty by then.
    s.Load();
    // Long enough for the flight to arrive, so the flags below are read after the moment at which
    // a hint could have been given.
    s.world.Advance(3);
    EXPECT_FALSE(s.Entry(0).IsHintActivated());
    EXPECT_FALSE(s.Entry(1).IsHintActivated());
}

TEST(MarksControllerTest, ASparkleOnAnEmptyLineEndsInsteadOfCrashing) {
    MarksScene s({Zone({}), Square(100, 100)});
    s.Load();
    s.marks->ShowHint(0);
    // A zone without points still gets its flights, which head for the centre of each picture; the
    // hint counts as activated before the run finds nothing to follow.
    ASSERT_TRUE(s.world.RunUntil([&] { return s.Entry(0).IsHintActivated() && s.Entry(1).IsHintActivated(); }, 10));
    s.world.RunFrames(3);
    EXPECT_TRUE(s.world.log().Contains("[Mark] the outline of zone 0 has no points; the sparkle does not run"));
    EXPECT_EQ(s.Entry(0).child->transform().localPosition, (Vector3{0, 0, 0}));
    // The other zone's outline still works.
    s.marks->ShowHint(1);
    EXPECT_EQ(SparkleStops(s, 2, 3), (std::vector<int>{0, 1, 2}));
}

TEST(MarksControllerTest, ATemplateWithoutALineIsReportedAndKeepsTheEntriesInPlace) {
    MarksScene s({Square(100, 100), Square(300, 300)});
    // Counts the objects made from the template, so that only the first one, entry 0, lacks a
    // line. This template carries no Mark either, so the other three get theirs from InitMark.
    int made = 0;
    s.marks->markTemplate = ObjectTemplate("Broken", [&made](GameObject& o) {
        if (made++ == 0) return;  // the first outline has no line
        o.AddComponent<LineRenderer>();
        GameObject::Create("Sparkle", &o).AddComponent<ParticleSystem>();
    });
    s.Load();
    ASSERT_EQ(s.marks->marks.size(), 4u);
    EXPECT_FALSE(s.marks->marks[0]);
    EXPECT_TRUE(s.world.log().Contains("[MarksController] the outline template makes no line"));
    s.marks->ShowMark(1);
    // The empty entry holds its place in the list; without it zone 1 would be looked up one
    // position too far.
    EXPECT_TRUE(s.Entry(2).IsClicked());
    s.marks->ShowHint(0);  // entry 0 has no outline: only picture 2's flight starts
    EXPECT_EQ(s.Particles().size(), 2u);
}

}  // namespace
