/*
 * Checks how controls turn their state into what is shown: tints, a toggle's check mark, a
 * slider's anchors and an input field's text or placeholder. The control tests build a small
 * object tree in a fresh World, wire the child graphics into the control by reference, then drive
 * the control and read the children back.
 */
#include "platform/ui/ControlLook.h"

#include "platform/engine/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <gtest/gtest.h>

namespace {

using namespace Corvel;

class ControlLookTest : public ::testing::Test {
protected:
    void SetUp() override { EngineLog::SetEcho(false); }
    World world;
};

TEST_F(ControlLookTest, StateAndTintFollowThePointerAndTheInteractableFlag) {
    // The rows with several flags set pin the priority: pressed beats highlighted, and disabled
    // beats both.
    struct Case {
        bool interactable, down, over;
        SelectionState expected;
    } cases[] = {
        {true, false, false, SelectionState::Normal},
        {true, false, true, SelectionState::Highlighted},
        {true, true, true, SelectionState::Pressed},
        {false, true, true, SelectionState::Disabled},
    };
    ColorBlock colors;
    colors.pressedColor = {0.5f, 0.5f, 0.5f, 1};
    for (const auto& c : cases) EXPECT_EQ(StateOf(c.interactable, c.down, c.over), c.expected);
    EXPECT_EQ(colors.For(SelectionState::Pressed), (Color{0.5f, 0.5f, 0.5f, 1}));
    EXPECT_EQ(colors.For(SelectionState::Disabled).a, 0.5f);
}

TEST_F(ControlLookTest, ToggleShowsItsCheckMarkOnlyWhileOn) {
    auto& object = world.engine().CreateObject("Sound");
    auto& toggle = object.AddComponent<Toggle>();
    auto& check = GameObject::Create("Check", &object).AddComponent<Image>();
    toggle.graphic = &check;
    // Assigning the graphic does not update it, so the look is refreshed by hand to match the
    // initial off state.
    toggle.RefreshLook();
    EXPECT_FALSE(check.Enabled());
    toggle.Press();
    EXPECT_TRUE(check.Enabled());
    // Skipping the notification must not skip the look: the check mark still has to go.
    toggle.SetIsOnWithoutNotify(false);
    EXPECT_FALSE(check.Enabled());
}

TEST_F(ControlLookTest, SliderFillAndHandleFollowTheValue) {
    auto& object = world.engine().CreateObject("Volume");
    auto& slider = object.AddComponent<Slider>();
    slider.minValue = 10;
    slider.maxValue = 20;
    auto& fill = GameObject::Create("Fill", &object).AddComponent<RectTransform>();
    auto& handle = GameObject::Create("Handle", &object).AddComponent<RectTransform>();
    slider.fillRect = &fill;
    slider.handleRect = &handle;
    // In the range 10 to 20 this is (12.5 - 10) / 10 = 0.25, which a float holds exactly, so the
    // anchors can be compared without a tolerance.
    slider.SetValue(12.5f);
    EXPECT_TRUE(fill.useAnchors);
    EXPECT_EQ(fill.anchorMin, (Vector2{0, 0}));
    // The fill spans from the left edge to the value's share at full height.
    EXPECT_EQ(fill.anchorMax, (Vector2{0.25f, 1}));
    // Both horizontal anchors of the handle coincide, pinning it to one point instead of
    // stretching it.
    EXPECT_EQ(handle.anchorMin.x, 0.25f);
    EXPECT_EQ(handle.anchorMax.x, 0.25f);
    // The reverse mapping gives 10 + 0.8 * 10 = 18, and a share below 0 is held at the minimum.
    EXPECT_FLOAT_EQ(slider.ValueAt(0.8f), 18);
    EXPECT_FLOAT_EQ(slider.ValueAt(-3), 10);
}

TEST_F(ControlLookTest, InputFieldShowsTextOrPlaceholderAndEndsEditsOnce) {
    auto& object = world.engine().CreateObject("Name");
    auto& field = object.AddComponent<InputField>();
    auto& shown = GameObject::Create("Text", &object).AddComponent<Text>();
    auto& hint = GameObject::Create("Placeholder", &object).AddComponent<Text>("Your name");
    field.textComponent = &shown;
    field.placeholder = &hint;
    field.characterLimit = 5;
    // With no text yet, the placeholder has to be the visible one.
    field.RefreshLook();
    EXPECT_TRUE(hint.Enabled());

    int changes = 0, ends = 0;
    field.onValueChanged.AddListener([&](const std::string&) { ++changes; });
    field.onEndEdit.AddListener([&](const std::string&) { ++ends; });
    EXPECT_TRUE(field.Edit("Я"));
    // Six code points in nine bytes: the limit of 5 counts code points, so only the last digit is
    // cut although eight bytes remain.
    EXPECT_TRUE(field.Edit("Яша123"));
    EXPECT_EQ(shown.text, "Яша12");
    EXPECT_FALSE(hint.Enabled());
    EXPECT_TRUE(field.EndEdit());
    // Both edits changed the text, and ending the edit raises no further change.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(ends, 1);

    field.interactable = false;
    // An empty entry would differ from the current text, so the unchanged text below shows that
    // the refusal came first.
    EXPECT_FALSE(field.Edit(""));
    EXPECT_EQ(shown.text, "Яша12");
}

}  // namespace
