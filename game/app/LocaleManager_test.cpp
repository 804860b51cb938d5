/*
 * Checks the string lookup from end to end: a table goes in through SetLocaleData, a StringsLoader
 * or a download, and comes back through GetString, FormatString, the number getters or a label.
 * The table and the report hooks are static state that outlives a test, so the fixture installs
 * its hook before each test and resets both afterwards. World supplies the log, resources, device
 * language and HTTP answers that the tests script or read.
 */
#include "game/app/LocaleManager.h"

#include "game/app/AnalyticsReports.h"
#include "game/app/LocalizableText.h"
#include "game/app/StringsLoader.h"
#include "platform/engine/World.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Corvel {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Utils::LocaleManager;

class LocaleTest : public ::testing::Test {
protected:
    LocaleTest() {
        EngineLog::SetEcho(false);
        // Each report is stored as "log|stack", so an expected entry that ends in "|" is a report
        // with an empty stack.
        AnalyticsReports::Targets().CastError = [this](const std::string& logh, const std::string& stack) {
            errors_.push_back(logh + "|" + stack);
        };
    }
    ~LocaleTest() override {
        // The hook captures this fixture, so it has to go before errors_ is destroyed.
        AnalyticsReports::Targets() = AnalyticsReports{};
        LocaleManager::Clear();
    }

    // The object stays inactive while the component is added and its fields are set, so the loader
    // cannot act on a half-set language or test flag. Its work is done by the time SetActive(true)
    // returns: callers read Locale and the strings without running a frame.
    StringsLoader& MakeLoader(const std::string& language, bool test = false, const std::string& testLocale = "") {
        auto& object = world_.engine().CreateObject("Strings");
        object.SetActive(false);
        auto& loader = object.AddComponent<StringsLoader>();
        world_.device().SetLanguage(language);
        loader.test = test;
        loader.testLocale = testLocale;
        object.SetActive(true);
        return loader;
    }

    World world_;
    std::vector<std::string> errors_;
};

// The first lookup runs with no table at all and is the one that reports. Once a table is set, a
// missing key still returns itself but adds no report, so the count stays at 1.
TEST_F(LocaleTest, AMissingKeyShowsTheKeyAndNoTableAlsoReportsIt) {
    EXPECT_EQ(LocaleManager::GetString("PLAY"), "PLAY");
    EXPECT_THAT(errors_, ElementsAre("ErrorLoadingLocaleString :PLAY|"));

    LocaleManager::SetLocaleData("PLAY = Play\nEMPTY =\n");
    // The table spells the key PLAY; the lower-case lookup shows that case is ignored.
    EXPECT_EQ(LocaleManager::GetString("play"), "Play");
    EXPECT_EQ(LocaleManager::GetString("MISSING"), "MISSING");
    EXPECT_EQ(LocaleManager::GetString("EMPTY"), "") << "an empty text is a text";
    EXPECT_EQ(errors_.size(), 1u);
}

TEST_F(LocaleTest, FormatsArgumentsAndShowsABadFormatAsWrittenWithOneLogLine) {
    LocaleManager::SetLocaleData("OK = {1} of {0} {{x}}\nOPEN = Won {0\nSTRAY = a } b\nFAR = {2}\nNUM = {0:N0} coins");
    // {1} takes the second argument and {0} the first, giving "3 of 5", and the doubled braces
    // come out as single ones.
    EXPECT_EQ(LocaleManager::FormatString("OK", {"5", "3"}), "3 of 5 {x}");
    EXPECT_EQ(LocaleManager::FormatString("NUM", {"7"}), "7 coins");
    // Three ways to be invalid: a brace left open, a closing brace with no opening one, and index
    // 2 when one argument is given.
    for (const char* key : {"OPEN", "STRAY", "FAR"}) {
        // Cleared for each key, so the count of 1 below belongs to this key alone.
        world_.log().Clear();
        const std::string written = LocaleManager::GetString(key);
        EXPECT_EQ(LocaleManager::FormatString(key, {"1"}), written) << key;
        EXPECT_EQ(world_.log().Count("is not a valid format"), 1u) << key;
    }
}

TEST_F(LocaleTest, NumbersFallBackToTheirDefaults) {
    LocaleManager::SetLocaleData("N = 12\nF = 2.5\nBAD = x");
    EXPECT_EQ(LocaleManager::GetInt("N", -1), 12);
    EXPECT_EQ(LocaleManager::GetInt("BAD", -1), -1);
    EXPECT_FLOAT_EQ(LocaleManager::GetFloat("F", 0), 2.5f);
    EXPECT_FLOAT_EQ(LocaleManager::GetFloat("BAD", 0.5f), 0.5f);
}

TEST_F(LocaleTest, TheDeviceLanguagePicksTheTable) {
    // Plain "Chinese" names neither script, so it ends up at "en" together with the unknown
    // "Klingon".
    struct Case {
        const char* language;
        const char* code;
    } cases[] = {{"Russian", "ru"}, {"French", "fr"}, {"ChineseSimplified", "chs"}, {"ChineseTraditional", "cht"},
                 {"Chinese", "en"}, {"Klingon", "en"}, {"English", "en"}};
    for (const auto& c : cases) EXPECT_EQ(StringsLoader::LanguageCode(c.language), c.code) << c.language;
}

TEST_F(LocaleTest, ALanguageWithoutATableFallsBackToEnglishWithOneLogLine) {
    world_.resources().AddText("en_strings", "PLAY = Play");
    world_.resources().AddText("ru_strings", "PLAY = Играть");
    auto& loader = MakeLoader("German");
    // Locale keeps the code of the device language even though the English table is the one in
    // use.
    EXPECT_EQ(loader.Locale, "de");
    EXPECT_EQ(LocaleManager::GetString("PLAY"), "Play");
    EXPECT_EQ(world_.log().Count("no string table for \"de\""), 1u);

    // With the test flag set, testLocale wins over the device: the device says English and the
    // text is Russian.
    MakeLoader("English", true, "Russian");
    EXPECT_EQ(LocaleManager::GetString("PLAY"), "Играть");
}

TEST_F(LocaleTest, TheBuiltInTablesHoldTheSameKeysAndCyrillicSurvives) {
    auto en = StringsLoader::ReadTable("en");
    auto ru = StringsLoader::ReadTable("ru");
    ASSERT_TRUE(en && ru);
    Utils::IniReader english(*en), russian(*ru);
    // GetString shows a missing key as it stands, so a key held by one table alone would appear
    // raw in the other language.
    EXPECT_EQ(english.GetKeys(""), russian.GetKeys(""));
    // Two empty tables would also compare equal; the size rules that out.
    EXPECT_GT(english.GetKeys("").size(), 50u);

    MakeLoader("Russian");
    EXPECT_EQ(LocaleManager::GetString("RATE_APP_RateButtonText"), russian.GetValue("RATE_APP_RateButtonText"));
    // 0xD0 is the lead byte of many Cyrillic letters in UTF-8, so finding it shows that the bytes
    // were not converted on the way.
    EXPECT_NE(LocaleManager::GetString("RATE_APP_RateButtonText").find("\xD0"), std::string::npos) << "UTF-8 Cyrillic";
}

TEST_F(LocaleTest, LabelsTrimTheirKeySubstituteEveryPlaceholderAndRefreshTogether) {
    LocaleManager::SetLocaleData("WIN = XXX won XXX coins, YYY keys ZZZ");
    auto& object = world_.engine().CreateObject("Label");
    auto& label = object.AddComponent<Text>();
    auto& text = object.AddComponent<LocalizableText>();
    text.value = "  WIN \t";
    text.addDataX = "7";
    text.addDataY = "2";
    world_.RunFrame();
    EXPECT_EQ(text.value, "WIN");
    // addDataZ is unset, so "ZZZ" vanishes and the space before it remains.
    EXPECT_EQ(label.GetText(), "7 won 7 coins, 2 keys ");

    auto& other = world_.engine().CreateObject("Other").AddComponent<LocalizableText>();
    other.value = "MISSING";
    world_.RunFrame();
    EXPECT_THAT(LocalizableText::Instances(), ElementsAre(&text, &other));
    LocaleManager::SetLocaleData("WIN = XXX!");
    // The labels are composed again from their keys and substitutes: addDataX is still "7", hence
    // "7!".
    LocalizableText::UpdateAll();
    EXPECT_EQ(label.GetText(), "7!");
    // The list has to lose the label as soon as Destroy returns; no frame runs before the check.
    GameObject::Destroy(&object);
    EXPECT_THAT(LocalizableText::Instances(), ElementsAre(&other));
}

TEST_F(LocaleTest, ADownloadedTableReplacesTheOneInUseAndAFailedOneIsReported) {
    world_.http().ScriptText("http://strings/ok", 200, "PLAY = Spielen");
    world_.http().ScriptText("http://strings/bad", 404, "");
    bool done = false;
    LocaleManager::Load("http://strings/ok", [&] { done = true; });
    ASSERT_TRUE(world_.RunUntil([&] { return done; }, 5.0));
    EXPECT_EQ(LocaleManager::GetString("PLAY"), "Spielen");
    // The loader object is looked for one frame after the callback, when it has to be gone.
    world_.RunFrame();
    EXPECT_EQ(world_.engine().Find(LocaleManager::LOADER_OBJECT_NAME), nullptr);

    done = false;
    LocaleManager::Load("http://strings/bad", [&] { done = true; });
    // The callback runs after a failed download too; otherwise this wait would reach its limit.
    ASSERT_TRUE(world_.RunUntil([&] { return done; }, 5.0));
    // A failure leaves the former table in use.
    EXPECT_EQ(LocaleManager::GetString("PLAY"), "Spielen");
    EXPECT_THAT(errors_, ElementsAre("ErrorLoadingLocaleStrings|"));
    EXPECT_TRUE(world_.log().Contains("[LocaleManager] Error loading locale strings: "));
}

}  // namespace
}  // namespace Corvel
