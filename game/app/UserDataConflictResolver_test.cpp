/*
 * Runs the resolver in a test world against popups built in code, and checks the texts shown, the
 * button wiring, the log lines and the reported levels. The fixture loads a small string table and
 * two templates that differ in name only, so the template name tells which branch was taken. Ask
 * records each answer together with the log as it stood when the callback ran. Tests advance the
 * world's time to carry popups through showing and hiding.
 */
#include "game/app/UserDataConflictResolver.h"

#include "game/app/LocaleManager.h"
#include "game/app/LocalizableText.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/Text.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace Corvel {
namespace {

// A popup as a designer would lay it out: a title (hidden in this layout, so the texts must be
// counted with inactive ones included), three texts taking the numbers, the buttons on a panel.
PopupTemplate MakeTemplate(const std::string& name) {
    // The order of creation matters: the resolver fills texts by position and GetButton(0) must be
    // "First". The builder runs for each popup made, so no two popups share objects.
    return PopupTemplate(name, [](Popup& popup) {
        popup.showDuration = 0.2;
        popup.hideDuration = 0.2;
        auto addText = [](GameObject& parent, const std::string& objectName, const std::string& key) -> GameObject& {
            auto& object = GameObject::Create(objectName, &parent);
            auto& label = object.AddComponent<Text>();
            auto& text = object.AddComponent<LocalizableText>();
            text.textfield = &label;
            text.value = key;
            return object;
        };
        addText(popup.gameObject(), "Title", "MERGE_TITLE").SetActive(false);
        // The key has spaces around it while the table entry has none; the expected texts hold
        // only if the lookup ignores them.
        addText(popup.gameObject(), "Both", " MERGE_BOTH ");
        addText(popup.gameObject(), "Higher", "MERGE_HIGHER");
        addText(popup.gameObject(), "Lower", "MERGE_LOWER");
        auto& panel = GameObject::Create("Buttons", &popup.gameObject());
        GameObject::Create("First", &panel).AddComponent<Button>();
        GameObject::Create("Second", &panel).AddComponent<Button>();
    });
}

// The -1 defaults match no expected answer, so a callback that never ran cannot pass for one that
// did.
struct Choice {
    int level = -1;
    int trueLevel = -1;
    bool operator==(const Choice&) const = default;
};

class ConflictPopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetStrings({{"MERGE_TITLE", "Which progress?"},
                    {"MERGE_BOTH", "Level XXX or level YYY"},
                    {"MERGE_HIGHER", "Keep XXX"},
                    {"MERGE_LOWER", "Go back to XXX"}});
        resolver_ = &world_.engine().CreateObject("Resolver").AddComponent<UserDataConflictResolver>();
        resolver_->merge1Popup = MakeTemplate("Merge1");
        resolver_->merge2Popup = MakeTemplate("Merge2");
    }
    // The string table is reached through static calls and not owned by the fixture, so it is
    // cleared here to keep it out of later tests.
    void TearDown() override { Utils::LocaleManager::Clear(); }

    // Loads the string table made of these pairs.
    static void SetStrings(const std::map<std::string, std::string>& strings) {
        // One "key = text" line per pair; an empty map gives an empty table, which the
        // missing-strings test uses.
        std::string table;
        for (const auto& [key, text] : strings) table += key + " = " + text + "\n";
        Utils::LocaleManager::SetLocaleData(table);
    }

    // The log is copied inside the callback because a look at it afterwards could not show whether
    // the line came before or after the call.
    Popup* Ask(int current, int loaded, int currentTrue, int loadedTrue) {
        return resolver_->ResolveUserData(current, loaded, currentTrue, loadedTrue, [this](int level, int trueLevel) {
            choices_.push_back({level, trueLevel});
            logWhenCalled_.push_back(world_.log().Texts());
        });
    }
    // The hidden title is included, so a popup from MakeTemplate gives four entries with the
    // title's first.
    static std::vector<std::string> Texts(const Popup& popup) {
        std::vector<std::string> out;
        for (auto* text : popup.FindAll<Text>()) out.push_back(text->GetText());
        return out;
    }

    World world_;
    UserDataConflictResolver* resolver_ = nullptr;
    std::vector<Choice> choices_;
    std::vector<std::vector<std::string>> logWhenCalled_;
};

// One question with its expected popup: first and second are the level pairs that the two buttons
// report, firstLog and secondLog the lines they write.
struct ConflictCase {
    const char* label;
    int current, loaded, currentTrue, loadedTrue;
    const char* popup;
    std::vector<std::string> texts;
    Choice first, second;
    const char* firstLog;
    const char* secondLog;
};

// GoogleTest finds this by argument lookup and prints the label in failures instead of the raw
// bytes of the struct.
void PrintTo(const ConflictCase& c, std::ostream* os) { *os << c.label; }

class ConflictCases : public ConflictPopupTest, public ::testing::WithParamInterface<ConflictCase> {};

TEST_P(ConflictCases, ShowsTheLevelsAndEachButtonKeepsItsSide) {
    const ConflictCase& c = GetParam();
    // A popup takes one answer only, so the question is asked afresh for each button.
    for (int button = 0; button < 2; ++button) {
        Popup* popup = Ask(c.current, c.loaded, c.currentTrue, c.loadedTrue);
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->TemplateName(), c.popup);
        EXPECT_EQ(popup->State(), PopupState::Showing);
        EXPECT_EQ(Texts(*popup), c.texts);
        // Half a second outlasts the 0.2 second show animation, so the popup has settled before
        // the press.
        world_.Advance(0.5);
        ASSERT_EQ(popup->State(), PopupState::Shown);

        // Cleared just before the press, so that the log copied in the callback must hold the
        // choice line and nothing else.
        world_.log().Clear();
        ASSERT_TRUE(popup->GetButton(button)->Press());
        ASSERT_EQ(choices_.size(), 1u);
        EXPECT_EQ(choices_[0], button == 0 ? c.first : c.second);
        // The line is written before the callback runs.
        const char* line = button == 0 ? c.firstLog : c.secondLog;
        EXPECT_EQ(logWhenCalled_[0], std::vector<std::string>{line});
        EXPECT_EQ(popup->State(), PopupState::Hiding);
        world_.Advance(0.5);
        EXPECT_EQ(popup->State(), PopupState::Hidden);
        // Emptied so that the size check and index 0 also hold for the second button's round.
        choices_.clear();
        logWhenCalled_.clear();
    }
}

const char* STAY = UserDataConflictResolver::STAY_LOG;
const char* SWITCH = UserDataConflictResolver::REPLACE_LOG;

// With 4 against 9 the server leads, so Merge1 appears and its first button reports the server's 9
// and 11. In the equal case the true levels 20 and 30 differ, yet Merge2 appears and the first
// button keeps the device's 7 and 20: true levels are passed along but do not pick the popup.
INSTANTIATE_TEST_SUITE_P(
    Levels, ConflictCases,
    ::testing::Values(
        ConflictCase{"ServerAhead", 4, 9, 6, 11, "Merge1",
                     {"", "Level 10 or level 5", "Keep 10", "Go back to 5"}, {9, 11}, {4, 6}, SWITCH, STAY},
        ConflictCase{"Equal", 7, 7, 20, 30, "Merge2",
                     {"", "Level 8 or level 8", "Keep 8", "Go back to 8"}, {7, 20}, {7, 30}, STAY, SWITCH},
        ConflictCase{"DeviceAhead", 12, 3, 14, 2, "Merge2",
                     {"", "Level 13 or level 4", "Keep 13", "Go back to 4"}, {12, 14}, {3, 2}, STAY,
                     SWITCH}),
    [](const auto& info) { return std::string(info.param.label); });

TEST_F(ConflictPopupTest, OnePopupReportsOneChoiceHoweverOftenItIsPressed) {
    Popup* popup = Ask(4, 9, 5, 10);
    world_.Advance(0.5);
    Button* first = popup->GetButton(0);
    Button* second = popup->GetButton(1);
    first->Press();
    first->Press();
    second->Press();
    // The presses above come while the popup is hiding; the one below comes after it is hidden.
    // Neither may add an answer.
    world_.Advance(0.5);
    second->Press();
    EXPECT_EQ(choices_, (std::vector<Choice>{{9, 10}}));
    EXPECT_EQ(world_.log().Count(STAY), 0u);
    EXPECT_EQ(world_.log().Count(SWITCH), 1u);
}

// Both popups are open at once and lead opposite ways. The second button is the device's 4/5 on
// the older popup, where the server leads, and the server's 3/2 on the newer one, where the device
// leads.
TEST_F(ConflictPopupTest, EachPopupAnswersForItsOwnQuestion) {
    std::vector<std::string> seen;
    Popup* older = resolver_->ResolveUserData(4, 9, 5, 10, [&](int l, int t) {
        seen.push_back("older " + std::to_string(l) + "/" + std::to_string(t));
    });
    Popup* newer = resolver_->ResolveUserData(12, 3, 13, 2, [&](int l, int t) {
        seen.push_back("newer " + std::to_string(l) + "/" + std::to_string(t));
    });
    ASSERT_NE(older, newer);
    // The older popup still shows, and answers with, its own levels.
    EXPECT_EQ(Texts(*older)[1], "Level 10 or level 5");
    older->GetButton(1)->Press();
    newer->GetButton(1)->Press();
    EXPECT_EQ(seen, (std::vector<std::string>{"older 4/5", "newer 3/2"}));
    // The resolver holds the last question.
    EXPECT_EQ(resolver_->CurrentLevel(), 12);
    EXPECT_EQ(resolver_->LoadedDataTrueLevel(), 2);
}

TEST_F(ConflictPopupTest, DirectChoicesUseTheLastQuestion) {
    Ask(4, 9, 5, 10);
    Choice got;
    resolver_->StayWithCurrentData([&](int l, int t) { got = {l, t}; });
    EXPECT_EQ(got, (Choice{4, 5}));
    resolver_->ReplaceData([&](int l, int t) { got = {l, t}; });
    EXPECT_EQ(got, (Choice{9, 10}));
    // The direct calls ran only the callbacks handed to them, not the one given to Ask.
    EXPECT_EQ(choices_.size(), 0u);
}

// With an empty table the key itself serves as the text, so the placeholders are put into the key.
// The bare template has two texts and one button, short of both counts the resolver expects.
TEST_F(ConflictPopupTest, MissingStringsShowTheirKeysAndShortTemplatesDoNotCrash) {
    SetStrings({});
    resolver_->merge1Popup = PopupTemplate("Bare", [](Popup& popup) {
        for (const char* key : {"T0", "BOTH XXX YYY ZZZ"}) {
            auto& object = GameObject::Create(key, &popup.gameObject());
            object.AddComponent<Text>();
            // No textfield is assigned here, yet the expected text appears in the label on the
            // same object.
            object.AddComponent<LocalizableText>().value = key;
        }
        GameObject::Create("Only", &popup.gameObject()).AddComponent<Button>();
    });
    Popup* popup = Ask(1, 2, 1, 2);
    ASSERT_NE(popup, nullptr);
    // Levels 1 and 2 are shown as 3 for XXX and 2 for YYY, plus one each; ZZZ has no value and
    // leaves only the space before it. Text 0 is not updated by the resolver.
    EXPECT_EQ(Texts(*popup), (std::vector<std::string>{"", "BOTH 3 2 "}));
    EXPECT_TRUE(world_.log().Contains("needs 4"));
    EXPECT_TRUE(world_.log().Contains("needs 2"));
    popup->GetButton(0)->Press();
    // The only button is the first one, and with the server ahead it reports the server's side.
    EXPECT_EQ(choices_, (std::vector<Choice>{{2, 2}}));

    // A default template makes no popup. 5 against 2 selects merge2Popup, so the call returns null
    // and the number of answers stays at one.
    resolver_->merge2Popup = PopupTemplate();
    EXPECT_EQ(Ask(5, 2, 5, 2), nullptr);
    EXPECT_EQ(choices_.size(), 1u);
}

}  // namespace
}  // namespace Corvel
