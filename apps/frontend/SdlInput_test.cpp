// The window's input fed into the model, without a window (the calls SDL events turn into).
#include "apps/frontend/SdlInput.h"

#include "apps/frontend/TestScene.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/TouchInput.h"
#include "platform/ui/UiLayout.h"
#include "platform/ui/UiScreen.h"

#include <gtest/gtest.h>

namespace {

using namespace Corvel;
using namespace Corvel::TestScene;

// A 200 x 100 window; the canvas's centre is the window's (100, 50).
class SdlInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        EngineLog::SetEcho(false);
        input.Resize(200, 100);
        root = &world.engine().CreateObject("Canvas");
        auto& canvas = root->AddComponent<Canvas>();
        canvas.scaleMode = CanvasScaleMode::ConstantPixelSize;
    }
    // BeforeFrame goes first, so that the frame sees the fingers where it put them. The layout is
    // applied last, so that clicks made after Frame() are tested against the placed rectangles.
    void Frame() {
        input.BeforeFrame(world.engine().RealtimeSinceStartup());
        world.RunFrame();
        UiLayout::Apply(world.engine());
    }
    World world;
    // Declared after world, whose engine it refers to, so it is destroyed first.
    SdlInput input{world.engine()};
    GameObject* root = nullptr;
};

TEST_F(SdlInputTest, ControlsReactWhenReleasedOverWhatWasPressed) {
    auto& buttonImage = ColouredImage("Buy", root, {-50, 0}, {60, 40}, {1, 1, 1, 1});
    auto& button = buttonImage.gameObject().AddComponent<Button>();
    auto& toggle = ColouredImage("Sound", root, {50, 0}, {60, 40}, {1, 1, 1, 1}).gameObject().AddComponent<Toggle>();
    int downs = 0, clicks = 0;
    button.onPointerDown.AddListener([&] { ++downs; });
    button.onClick.AddListener([&] { ++clicks; });
    Frame();

    // The button is centred at canvas x -50, which is window x 100 - 50 = 50, and covers x 20 to
    // 80 and y 30 to 70; the release at (52, 48) is still on it.
    input.MouseDown({50, 50});
    EXPECT_EQ(input.Pointer().pressed, &button.gameObject());
    input.MouseUp({52, 48});
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(clicks, 1);
    input.MouseDown({50, 50});
    input.MouseMove({150, 50});
    input.MouseUp({150, 50});  // let go over the toggle: neither reacts
    // The second press counts as a pointer down, but at the release the pressed control is the
    // button and the hit is the toggle, so MouseUp clicks nothing.
    EXPECT_EQ(downs, 2);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(toggle.IsOn());
    EXPECT_EQ(input.Pointer().pressed, nullptr);
    input.MouseDown({150, 50});
    input.MouseUp({150, 50});
    EXPECT_TRUE(toggle.IsOn());
    EXPECT_EQ(input.Pointer().hovered, &toggle.gameObject());
}

TEST_F(SdlInputTest, KeyboardTextGoesToTheFocusedField) {
    auto& object = ColouredImage("Name", root, {0, 0}, {120, 40}, {1, 1, 1, 1}).gameObject();
    auto& field = object.AddComponent<InputField>();
    auto& shown = GameObject::Create("Text", &object).AddComponent<Text>();
    field.textComponent = &shown;
    std::vector<std::string> ends;
    field.onEndEdit.AddListener([&](const std::string& t) { ends.push_back(t); });
    Frame();

    input.TextTyped("ignored");  // nothing focused yet
    // The field covers x 40 to 160 and y 30 to 70, so (100, 50) focuses it and (5, 5) further down
    // misses it.
    input.MouseDown({100, 50});
    input.MouseUp({100, 50});
    input.TextTyped("При");
    input.TextTyped("вет!");
    // The first Backspace takes the one-byte "!", the second both bytes of "т".
    input.Backspace();
    input.Backspace();  // a two-byte letter goes whole
    EXPECT_EQ(field.Text(), "Приве");
    EXPECT_EQ(shown.text, "Приве");
    input.Return();
    input.TextTyped("x");  // focus is gone
    // One entry: Return ended the edit, and no focused field was left to take the "x".
    EXPECT_EQ(ends, (std::vector<std::string>{"Приве"}));

    // Clicking elsewhere also ends the entry.
    input.MouseDown({100, 50});
    input.MouseUp({100, 50});
    input.TextTyped("й");
    // The press alone ends the edit: no control is hit, so MouseDown moves the focus to null.
    input.MouseDown({5, 5});
    input.MouseUp({5, 5});
    EXPECT_EQ(ends, (std::vector<std::string>{"Приве", "Привей"}));
}

TEST_F(SdlInputTest, WheelPinchesTwoFingersAroundThePointer) {
    ColouredImage("Picture", root, {0, 0}, {200, 100}, {1, 1, 1, 1});
    Frame();
    auto& touches = TouchInput::Of(world.engine());
    auto spread = [&] { return touches.Touches()[1].position.x - touches.Touches()[0].position.x; };

    input.MouseMove({100, 50});
    input.Wheel({100, 50}, 2);
    // Wheel opens the pinch at once, without waiting for a frame, while both notches stay queued.
    ASSERT_EQ(touches.TouchCount(), 2);
    EXPECT_FLOAT_EQ(spread(), SdlInput::kPinchMinDistance);
    EXPECT_FLOAT_EQ(touches.Touches()[0].position.y, 50);  // screen y up: the window's middle
    Frame();  // the fingers rest for the frame they went down in
    Frame();
    EXPECT_FLOAT_EQ(spread(), SdlInput::kPinchMinDistance + SdlInput::kPinchStepPerNotch);
    Frame();
    // 20 + 2 * 40 = 100, reached at one notch a frame.
    EXPECT_FLOAT_EQ(spread(), SdlInput::kPinchMinDistance + 2 * SdlInput::kPinchStepPerNotch);
    for (int i = 0; i < 25; ++i) Frame();  // more than the rest time at 60 frames a second
    EXPECT_EQ(touches.TouchCount(), 0);  // lifted, and not as a tap
}

TEST_F(SdlInputTest, WindowSizeAndCloseReachTheEngine) {
    input.Resize(640, 480);
    EXPECT_EQ(UiScreen::Of(world.engine()).Size(), (Vector2{640, 480}));
    EXPECT_FALSE(input.QuitRequested());
    // One call has two results to check: the input's own flag and the engine's quitting state.
    input.Close();
    EXPECT_TRUE(input.QuitRequested());
    EXPECT_TRUE(world.engine().IsQuitting());
}

}  // namespace
