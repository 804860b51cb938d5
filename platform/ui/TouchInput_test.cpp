/*
 * Drives fingers through a World and checks touch phases, ray-cast order, pivot-relative points
 * and tap recognition. The fixture supplies a world with one canvas, and Element puts image
 * rectangles under it for the ray-cast to hit. Input is fed between RunFrame calls, so the order
 * of the two decides which phases the game sees.
 */
#include "platform/ui/TouchInput.h"

#include "platform/engine/World.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TapGesture.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRaycaster.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Corvel;

// The Image is what the ray-cast can hit. The centre is relative to the parent, so {0, 0} places
// an element on its parent's own position.
GameObject& Element(GameObject* parent, const std::string& name, Vector2 center, Vector2 size) {
    auto& o = GameObject::Create(name, parent);
    o.transform().localPosition = {center.x, center.y, 0};
    o.AddComponent<RectTransform>().size = size;
    o.AddComponent<Image>();
    return o;
}

// Records the phases the game sees during each frame's update.
class TouchReader : public Component {
public:
    std::vector<std::vector<TouchPhase>> frames;

protected:
    void Update() override {
        std::vector<TouchPhase> phases;
        // Phases are copied out because the touches change again after the update.
        for (auto& t : TouchInput::Current().Touches()) phases.push_back(t.phase);
        frames.push_back(phases);
    }
};

class TouchInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        auto& canvas = world.engine().CreateObject("Screen");
        canvas.AddComponent<Canvas>();
        screen = &canvas;
    }
    std::vector<std::string> Hits(Vector2 p) {
        std::vector<std::string> out;
        for (auto& h : UiRaycaster::RaycastAll(world.engine(), p)) out.push_back(h.name);
        return out;
    }
    TouchInput& input() { return TouchInput::Of(world.engine()); }
    World world;
    GameObject* screen = nullptr;
};

TEST_F(TouchInputTest, PhasesAsSeenByTheFrames) {
    auto& reader = world.engine().CreateObject("Reader").AddComponent<TouchReader>();
    world.RunFrame();  // Start
    // Drops what was recorded before the touch, so the expected list starts at Began.
    reader.frames.clear();
    input().BeginTouch(3, {10, 10});
    world.RunFrame();
    // No input came since the last frame, whose Animate left the touch Stationary.
    world.RunFrame();
    input().MoveTouch(3, {14, 7});
    // 14 - 10 = 4 and 7 - 10 = -3, readable before the next frame runs.
    EXPECT_EQ(input().Touches()[0].deltaPosition, (Vector2{4, -3}));
    world.RunFrame();
    input().EndTouch(3);
    world.RunFrame();
    // The frame before this one still saw Ended; its Animate dropped the touch, so this one sees
    // an empty list.
    world.RunFrame();
    using P = TouchPhase;
    EXPECT_EQ(reader.frames, (std::vector<std::vector<P>>{{P::Began}, {P::Stationary}, {P::Moved}, {P::Ended}, {}}));
}

TEST_F(TouchInputTest, PinchPlacesTwoFingersAtTheGivenDistance) {
    input().BeginPinch({100, 50}, 40);
    ASSERT_EQ(input().TouchCount(), 2);
    // Without this frame both fingers would still be Began, and the check for Moved below would
    // fail.
    world.RunFrame();
    input().MovePinch({100, 50}, 100);
    const auto& t = input().Touches();
    // The fingers now stand at x = 50 and x = 150, from 80 and 120 at the start.
    EXPECT_FLOAT_EQ(Vector2::Distance(t[0].position, t[1].position), 100);
    EXPECT_EQ(t[0].phase, TouchPhase::Moved);
    input().EndPinch();
    // Lifted fingers remain listed until a frame has run.
    world.RunFrame();
    EXPECT_EQ(input().TouchCount(), 0);
}

TEST_F(TouchInputTest, RaycastReturnsNamedHitsFrontFirst) {
    Element(screen, "Picture1", {100, 100}, {200, 200});
    // Created after Picture1 under the same parent, so it is expected in front of it.
    Element(screen, "Frame", {100, 100}, {50, 50});
    auto& label = GameObject::Create("Label", screen);
    label.AddComponent<RectTransform>().size = {1000, 1000};
    label.AddComponent<Text>();  // labels are not ray-cast targets by default
    auto& hidden = Element(screen, "Hidden", {100, 100}, {300, 300});
    hidden.SetActive(false);
    auto& glass = Element(screen, "Glass", {100, 100}, {300, 300});
    // Glass covers the tested point and comes last, yet must not appear among the hits.
    glass.AddComponent<CanvasGroup>().blocksRaycasts = false;

    auto& popupCanvas = world.engine().CreateObject("Popup");
    popupCanvas.AddComponent<Canvas>().sortingOrder = 5;
    // Spans 100 to 200 on both axes, so {100, 100} lies on its corner and still counts as a hit.
    // The higher sortingOrder puts it ahead of the elements on Screen.
    Element(&popupCanvas, "PopupBack", {150, 150}, {100, 100});

    EXPECT_EQ(Hits({100, 100}), (std::vector<std::string>{"PopupBack", "Frame", "Picture1"}));
    // Frame reaches only from 75 to 125, so {20, 20} finds Picture1 alone.
    EXPECT_EQ(Hits({20, 20}), std::vector<std::string>{"Picture1"});
    EXPECT_TRUE(Hits({500, 500}).empty());
    popupCanvas.GetComponent<Canvas>()->SetEnabled(false);
    EXPECT_EQ(Hits({100, 100}), (std::vector<std::string>{"Frame", "Picture1"}));
}

TEST_F(TouchInputTest, LocalPointIsMeasuredFromThePivot) {
    auto& picture = Element(screen, "Picture", {400, 300}, {800, 500});
    picture.transform().localScale = {2, 2, 1};
    Vector2 local;
    ASSERT_TRUE(picture.GetComponent<RectTransform>()->ScreenPointToLocalPoint({500, 250}, local));
    // (500 - 400) / 2 = 50 and (250 - 300) / 2 = -25: the offset from the pivot divided by the
    // scale.
    EXPECT_EQ(local, (Vector2{50, -25}));
    // A zero scale cannot be divided out, so the conversion must report failure.
    picture.transform().localScale = {0, 1, 1};
    EXPECT_FALSE(picture.GetComponent<RectTransform>()->ScreenPointToLocalPoint({500, 250}, local));
}

TEST_F(TouchInputTest, TapReachesTheGestureOfTheFrontElementOnly) {
    auto& picture = Element(screen, "Picture1", {100, 100}, {200, 200});
    std::vector<TapInfo> taps;
    picture.AddComponent<TapGesture>().onTap.AddListener([&](const TapInfo& t) { taps.push_back(t); });
    // Mark has no gesture of its own, so the tap climbs to Picture1: target is the gesture's
    // object, hit the element touched.
    auto& mark = Element(&picture, "Mark", {0, 0}, {20, 20});

    input().Tap({100, 100});
    ASSERT_EQ(taps.size(), 1u);  // heard before Tap returned
    EXPECT_EQ(taps[0].target, &picture);
    EXPECT_EQ(taps[0].hit, &mark);
    EXPECT_EQ(taps[0].screenPosition, (Vector2{100, 100}));

    // A popup over the picture takes the tap.
    auto& popup = world.engine().CreateObject("Popup");
    popup.AddComponent<Canvas>().sortingOrder = 5;
    Element(&popup, "Back", {100, 100}, {50, 50});
    input().Tap({100, 100});
    // Back spans 75 to 125 and swallows the tap at {100, 100}; {30, 30} misses it and reaches
    // Picture1, which makes two taps in all.
    input().Tap({30, 30});
    EXPECT_EQ(taps.size(), 2u);
    EXPECT_EQ(taps[1].screenPosition, (Vector2{30, 30}));
}

TEST_F(TouchInputTest, LongPressesAndSwipesAreNoTaps) {
    auto& picture = Element(screen, "Picture1", {500, 500}, {1000, 1000});
    int taps = 0;
    picture.AddComponent<TapGesture>().onTap.AddListener([&](const TapInfo&) { ++taps; });
    // Small limits: 20 units of movement and 0.5 seconds of holding.
    input().settings = {20, 0.5};

    input().BeginTouch(0, {100, 100});
    // Held 0.6 seconds without moving, so the duration alone rules out a tap.
    world.Advance(0.6);
    input().EndTouch(0);
    EXPECT_EQ(taps, 0);

    input().BeginTouch(0, {100, 100});
    // 25 units is past the limit of 20, so the distance alone rules it out.
    input().MoveTouch(0, {125, 100});
    input().EndTouch(0);
    EXPECT_EQ(taps, 0);

    input().BeginTouch(0, {100, 100});
    // 10 units and 0.3 seconds are both within the limits, so this one counts.
    input().MoveTouch(0, {110, 100});
    world.Advance(0.3);
    input().EndTouch(0);
    EXPECT_EQ(taps, 1);
}

}  // namespace
