/*
 * Tests the UI controls by calling them directly and collecting their events in vectors, so both
 * the order and the number of events are checked. Controls that are components live in a World
 * that the fixture creates anew for each test; Text is tested on its own.
 */
#include "platform/ui/Button.h"

#include "platform/engine/World.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/InputField.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Corvel;

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override { EngineLog::SetEcho(false); }
    World world;
};

TEST_F(ControlsTest, ButtonReactsOnlyWhileInteractable) {
    auto& panel = world.engine().CreateObject("Panel");
    auto& group = panel.AddComponent<CanvasGroup>();
    auto& object = GameObject::Create("Buy", &panel);
    auto& button = object.AddComponent<Button>();
    std::vector<std::string> calls;
    button.onPointerDown.AddListener([&] { calls.push_back("down"); });
    button.onClick.AddListener([&] { calls.push_back("click"); });

    EXPECT_TRUE(button.Press());
    EXPECT_EQ(calls, (std::vector<std::string>{"down", "click"}));

    // Pairs a way to block the button with its undo, so that one loop covers the four conditions.
    struct Case {
        const char* name;
        std::function<void()> block, unblock;
    };
    const Case cases[] = {
        {"own flag", [&] { button.SetInteractable(false); }, [&] { button.SetInteractable(true); }},
        {"canvas group", [&] { group.interactable = false; }, [&] { group.interactable = true; }},
        {"inactive object", [&] { panel.SetActive(false); }, [&] { panel.SetActive(true); }},
        {"disabled component", [&] { button.SetEnabled(false); }, [&] { button.SetEnabled(true); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        c.block();
        EXPECT_FALSE(button.Press());
        EXPECT_TRUE(calls.empty());
        c.unblock();
        // Proves that the undo worked, so the next case starts from a reacting button and fails
        // for its own reason alone.
        EXPECT_TRUE(button.Press());
        EXPECT_EQ(calls.size(), 2u);
    }

    // A group that ignores its parents is not blocked by them.
    auto& inner = GameObject::Create("Inner", &panel);
    inner.AddComponent<CanvasGroup>().ignoreParentGroups = true;
    auto& close = GameObject::Create("Close", &inner).AddComponent<Button>();
    // Blocks the panel's group: "Buy" sits directly under it and is blocked, while "Close" is
    // reached through the inner group, which stops the check from going further up.
    group.interactable = false;
    EXPECT_TRUE(close.IsInteractable());
    EXPECT_FALSE(button.IsInteractable());
}

TEST_F(ControlsTest, ToggleInputSliderAndProgress) {
    auto& root = world.engine().CreateObject("Settings");
    auto& toggle = GameObject::Create("Vibration", &root).AddComponent<Toggle>();
    std::vector<bool> changes;
    toggle.onValueChanged.AddListener([&](bool v) { changes.push_back(v); });
    // Sets the starting state silently, so the recorded changes begin with the press that turns it
    // off.
    toggle.SetIsOnWithoutNotify(true);
    EXPECT_TRUE(toggle.Press());
    toggle.SetIsOn(false);  // unchanged: no event
    toggle.SetIsOn(true);
    EXPECT_EQ(changes, (std::vector<bool>{false, true}));

    auto& input = GameObject::Create("Level", &root).AddComponent<InputField>();
    input.characterLimit = 3;
    std::vector<std::string> edits;
    input.onEndEdit.AddListener([&](const std::string& s) { edits.push_back(s); });
    // Five characters against a limit of 3 keep "123", and the end-edit event carries the
    // shortened text.
    EXPECT_TRUE(input.Type("12345"));
    EXPECT_EQ(input.Text(), "123");
    input.interactable = false;
    EXPECT_FALSE(input.Type("9"));
    // The refused "9" raised no event, so one edit remains.
    EXPECT_EQ(edits, std::vector<std::string>{"123"});

    auto& slider = GameObject::Create("Slider", &root).AddComponent<Slider>();
    slider.minValue = 0;
    slider.maxValue = 5;
    slider.wholeNumbers = true;
    // With whole numbers 3.6 rounds to 4; 99 is then clamped to the maximum 5, which normalises to
    // 1.
    slider.SetValue(3.6f);
    EXPECT_FLOAT_EQ(slider.Value(), 4);
    slider.SetValue(99);
    EXPECT_FLOAT_EQ(slider.Value(), 5);
    EXPECT_FLOAT_EQ(slider.NormalizedValue(), 1);

    auto& bar = GameObject::Create("Loading", &root).AddComponent<ProgressIndicator>();
    auto& fill = GameObject::Create("Fill", &bar.gameObject()).AddComponent<Image>();
    bar.fill = &fill;
    bar.SetValue(0.4f);
    EXPECT_FLOAT_EQ(fill.fillAmount, 0.4f);
    // Progress is limited to 1, so 7 reads back as a full bar.
    bar.SetValue(7);
    EXPECT_FLOAT_EQ(bar.Value(), 1);
}

TEST(TextTest, VisibleTextAndWidthIgnoreRichTextTags) {
    Text t("<color=#FFD700>12</color> coins");
    EXPECT_EQ(t.VisibleText(), "12 coins");
    t.fontSize = 10;
    // Eight visible characters at size 10 give 40, or 5 per character; counting the tags would
    // give more.
    EXPECT_FLOAT_EQ(t.PreferredWidth(), 40);
    // A lone "<" that opens no tag is ordinary text and must stay visible.
    t.text = "a < b";
    EXPECT_EQ(t.VisibleText(), "a < b");
}

}  // namespace
