#include "game/level/LevelLoader.h"

#include "game/app/EventController.h"
#include "game/app/TestLogic.h"
#include "game/level/testing/LevelContent.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/GameEvents.h"
#include "platform/ui/Image.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Corvel;

namespace {

const std::string kMain = "http://main.test/vlx/5-9c/";
const std::string kFallback = "http://fallback.test/vlx/5-9c/";

TEST(LoopRule, MapsLevelsPastTheLastFileIntoTheScrambledCycle) {
    struct Case {
        int level, count, index;
    };
    const Case cases[] = {
        {99, 100, 99},  {100, 100, 28}, {101, 100, 27}, {102, 100, 30}, {115, 100, 41},
        {116, 100, 12}, {117, 100, 11}, {172, 100, 99}, {200, 100, 38}, {5, 100, 5},
        {12, 12, 11},   {13, 12, 11},   {20, 12, 11},   {11, 11, 10},   {50, 11, 10},
        {10, 10, 9},    {40, 10, 9},    {7, 3, 2},      {4, 0, 4},      {9, -1, 9},
        {INT32_MAX, 100, 21},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LevelLoader::GetImageByLevel(c.level, c.count), c.index) << c.level << " of " << c.count;
}

struct SequencerTest : ::testing::Test {
    World world;
    std::vector<std::string> trace;
    LevelLoader* loader = nullptr;

    void SetUp() override {
        EngineLog::SetEcho(false);
        EventController::ResetForTesting();
        TestLogic::LoaderConfig = LoaderConfig({kMain, kFallback});
        LevelDataLoader::Services().SetInt = [this](const std::string& k, int v) {
            world.prefs().SetInt(k, v);
            if (k.find("Level") != std::string::npos) trace.push_back("save " + k + " " + std::to_string(v));
        };
        LevelLoader::Services().PushData = [this](const std::string& k, int v) {
            trace.push_back("push " + k + " " + std::to_string(v));
        };
        LevelLoader::Services().SetNotifs = [this] { trace.push_back("notifs"); };
    }
    void TearDown() override { EventController::ResetForTesting(); }

    void Make(int visual, int internal) {
        world.prefs().SetInt("currentLevel", visual);
        world.prefs().SetInt("trueCurrentLevel", internal);
        auto& obj = world.engine().CreateObject("LevelLoader");
        obj.SetActive(false);
        loader = &obj.AddComponent<LevelLoader>();
        loader->shutterPopupTemplate = PopupTemplate("ShutterPopup", [](Popup& p) {
            GameObject::Create("Back", &p.gameObject());
            auto& indicator = GameObject::Create("Loading", &p.gameObject());
            indicator.AddComponent<Image>();
            indicator.SetActive(false);
        });
        loader->disconnectPopupTemplate = PopupTemplate("DisconnectPopup", [](Popup& p) {
            GameObject::Create("Connect", &p.gameObject()).AddComponent<Button>();
            GameObject::Create("Close", &p.gameObject()).AddComponent<Button>();
        });
        obj.SetActive(true);
    }
    void Serve(const std::string& root, int file) {
        auto n = std::to_string(file);
        world.http().ScriptText(root + n + "_0.jpg", 200, Picture(0));
        world.http().ScriptText(root + n + "_1.jpg", 200, Picture(1));
        world.http().ScriptText(root + n + "_data.json", 200, ShapesText(5));
    }
    std::size_t Asked(const std::string& url) {
        auto& r = world.http().Requests();
        return static_cast<std::size_t>(std::count(r.begin(), r.end(), url));
    }
    std::vector<Popup*> Shown(const std::string& name) {
        std::vector<Popup*> out;
        for (auto* p : world.engine().FindAllOfType<Popup>(true))
            if (p->TemplateName() == name && p->IsVisible()) out.push_back(p);
        return out;
    }
};

TEST_F(SequencerTest, PreloadsTheCurrentLevelAndTheNextTwoAtZeroPointTwoAndPointSevenSeconds) {
    world.engine().SetTimeScale(0);  // real time
    Make(40, 40);
    EXPECT_EQ(Asked(kMain + "41_0.jpg"), 1u);
    world.Advance(0.19);
    EXPECT_EQ(Asked(kMain + "42_0.jpg"), 0u);
    world.Advance(0.02);
    EXPECT_EQ(Asked(kMain + "42_0.jpg"), 1u);
    world.Advance(0.47);
    EXPECT_EQ(Asked(kMain + "43_0.jpg"), 0u);
    world.Advance(0.02);
    EXPECT_EQ(Asked(kMain + "43_0.jpg"), 1u);
}

TEST_F(SequencerTest, StartsBehindTheShutterWithTheWebIndicatorAndCompletesInOrder) {
    Serve(kMain, 41);
    Make(40, 40);
    world.Advance(0.1);
    loader->OnStartLevelClick();
    auto shutters = Shown("ShutterPopup");
    ASSERT_EQ(shutters.size(), 1u);
    loader->OnShutterShowed();
    world.RunFrame();
    bool loaded = false;
    GameEvents::Of(world.engine()).Bind("OnLevelLoaded", *loader, [&] { loaded = true; });
    ASSERT_TRUE(world.RunUntil([&] { return loaded; }, 5.0));
    ASSERT_NE(loader->CurrentLevelData(), nullptr);
    EXPECT_EQ(loader->CurrentLevelData()->shapes.size(), 5u);
    world.Advance(1.0);
    EXPECT_TRUE(Shown("ShutterPopup").empty());

    trace.clear();
    loader->CompleteLevel();
    EXPECT_FALSE(world.data().Exists("json5_41_data.json"));
    EXPECT_EQ(trace, (std::vector<std::string>{"notifs", "save trueCurrentLevel 41", "save currentLevel 41",
                                               "push currentLevel 42", "push trueLevel 42"}));
}

TEST_F(SequencerTest, AFailureRetriesAfterPointThreeSecondsUntilTheLastRootThenShowsOneDisconnectPopup) {
    Make(40, 40);
    world.Advance(12.0);  // the menu's preloads fail: three failures move the loader to the fallback
    EXPECT_EQ(LevelDataLoader::CurrentLinkInd(), 1);
    world.http().ScriptText(kFallback + "41_0.jpg", 500, "");
    loader->OnStartLevelClick();
    loader->OnShutterShowed();
    ASSERT_TRUE(world.RunUntil([&] { return !Shown("DisconnectPopup").empty(); }, 2.0));
    EXPECT_FALSE(loader->inLoad);
    world.Advance(2.0);
    EXPECT_EQ(Shown("DisconnectPopup").size(), 1u);

    // Retry loads at once and hides the popup; content now served.
    Serve(kFallback, 41);
    auto asked = Asked(kFallback + "41_1.jpg");
    Shown("DisconnectPopup")[0]->GetButton(0)->Press();
    EXPECT_TRUE(loader->inLoad);
    world.Advance(0.5);
    EXPECT_GT(Asked(kFallback + "41_1.jpg"), asked);
    ASSERT_TRUE(world.RunUntil([&] { return loader->CurrentLevelData() != nullptr; }, 3.0));
    EXPECT_TRUE(Shown("DisconnectPopup").empty());
}

TEST_F(SequencerTest, AFailureFromTheMainRootIsRetriedAfterPointThreeSeconds) {
    world.http().ScriptText(kMain + "41_0.jpg", 500, "");
    Make(40, 40);
    world.RunFrame();
    loader->OnStartLevelClick();
    loader->OnShutterShowed();
    world.RunFrames(3);
    auto first = Asked(kMain + "41_0.jpg");
    world.Advance(0.25);
    EXPECT_EQ(Asked(kMain + "41_0.jpg"), first);
    world.Advance(0.1);
    EXPECT_GT(Asked(kMain + "41_0.jpg"), first);
    EXPECT_TRUE(Shown("DisconnectPopup").empty());
}

TEST_F(SequencerTest, ACountIncreaseBringsAPlayerPastTheLastFileToTheFirstNewFile) {
    struct Case {
        int count, update, internal, expectCount, expectInternal;
    };
    const Case cases[] = {
        {100, 150, 130, 150, 100}, {150, 120, 130, 120, 130}, {100, 0, 130, 100, 130}, {100, 100, 130, 100, 130},
    };
    for (const auto& c : cases) {
        World w;
        w.prefs().SetInt("levelCount", c.count);
        w.prefs().SetInt("trueCurrentLevel", c.internal);
        auto& l = w.engine().CreateObject("LevelLoader").AddComponent<LevelLoader>();
        l.OnLevelCountUpdated(c.update);
        EXPECT_EQ(l.levelCount, c.expectCount) << c.update;
        EXPECT_EQ(l.InternalLevel, c.expectInternal) << c.update;
        EventController::ResetForTesting();
    }
}

}  // namespace
