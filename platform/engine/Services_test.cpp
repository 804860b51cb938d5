/*
 * Exercises the headless test harness and the services it supplies: scripted HTTP, random sources,
 * preferences, clock, resources and the data folder. Tests that need an engine with its
 * surroundings build a World, script a service through its accessors, step frames and then look at
 * what came out. Time there is the manual clock's, so a delay of 250 ms passes without real
 * waiting. Where clean-up is under test, the World sits in an inner block so that its destructor
 * runs before the last expectations.
 */
#include "platform/engine/World.h"

#include "platform/runtime/Dispatcher.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>

using namespace Corvel;
using namespace std::chrono_literals;

namespace {

TEST(ScriptedHttp, AnswersOnTheMainThreadInALaterFrameNeverInsideGet) {
    World world;
    world.http().ScriptText("https://cdn/a.json", 200, "{}", 250ms);
    std::optional<HttpGetResult> got;
    world.engine().Http()->Get("https://cdn/a.json", 5000ms, [&](const HttpGetResult& r) {
        EXPECT_TRUE(Dispatcher::Main().IsMainThread());
        got = r;
    });
    EXPECT_FALSE(got);
    // At 0.2 s the 250 ms answer is not due yet; the next 0.1 s takes the clock to 0.3 s, past it.
    world.Advance(0.2);
    EXPECT_FALSE(got);
    world.Advance(0.1);
    ASSERT_TRUE(got);
    EXPECT_TRUE(got->IsSuccess());
    EXPECT_EQ(got->BodyText(), "{}");
    EXPECT_EQ(world.http().Requests(), (std::vector<std::string>{"https://cdn/a.json"}));
}

TEST(ScriptedHttp, UnscriptedOrSlowAnswersEndWithTheTimeout) {
    World world;
    world.http().ScriptText("https://slow", 200, "late", 10s);
    world.http().ScriptError("https://down", "Cannot resolve host");
    std::vector<std::string> errors;
    auto record = [&](const HttpGetResult& r) { errors.push_back(r.error); };
    world.engine().Http()->Get("https://unknown", 1000ms, record);
    world.engine().Http()->Get("https://slow", 1000ms, record);
    world.engine().Http()->Get("https://down", 1000ms, record);
    // One default frame of 1/60 s is enough for the scripted error, while both 1000 ms timeouts
    // are still far off.
    world.RunFrame();
    EXPECT_EQ(errors, (std::vector<std::string>{"Cannot resolve host"}));
    // One frame has already run, so this second takes the clock past 1000 ms for both requests.
    // The answer scripted for 10 s loses to its timeout, and an address with no script ends the
    // same way.
    world.Advance(1.0);
    EXPECT_EQ(errors, (std::vector<std::string>{"Cannot resolve host", "timeout", "timeout"}));
}

TEST(ScriptedHttp, AnswersStillQueuedWhenTheWorldEndsAreDropped) {
    bool called = false;
    {
        World world;
        world.http().ScriptText("https://x", 200, "", 100ms);
        world.engine().Http()->Get("https://x", 1000ms, [&](const HttpGetResult&) { called = true; });
    }
    // The main dispatcher outlives the World, so a callback left in its queue would run here. The
    // flag is declared outside the block to be still alive if that happened.
    Dispatcher::Main().Pump();
    EXPECT_FALSE(called);
}

TEST(RandomSource, ScriptedValuesComeFirstAndStayInRange) {
    ScriptedRandom r;
    r.PushInt(7);
    r.PushInt(-4);
    r.PushValue(0.25f);
    r.PushValue(3.0f);
    EXPECT_EQ(r.Range(0, 10), 7);
    // The scripted -4 lies below the range and comes back as its lower bound.
    EXPECT_EQ(r.Range(0, 10), 0);
    // A scripted value is a fraction of a float range: 10 + 0.25 * (20 - 10) = 12.5.
    EXPECT_FLOAT_EQ(r.Range(10.0f, 20.0f), 12.5f);
    // The scripted 3.0 is clamped to the top of 0..1.
    EXPECT_FLOAT_EQ(r.Value(), 1.0f);
    // The scripted values are used up by now. The upper bound of an int range is exclusive, so 5
    // must not appear.
    for (int i = 0; i < 100; ++i) {
        const int v = r.Range(3, 5);
        EXPECT_TRUE(v == 3 || v == 4) << v;
    }
    EXPECT_EQ(r.Range(5, 5), 5);
}

TEST(RandomSource, FullIntRangeDoesNotOverflow) {
    SeededRandom r(42);
    // The distance from lo to hi is 2^32 - 1, which an int cannot hold, so Range must not compute
    // it as one.
    const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    for (int i = 0; i < 100; ++i) {
        const int v = r.Range(lo, hi);
        EXPECT_LT(v, hi);
    }
}

TEST(World, RunUntilStopsAtTheConditionOrTheLimit) {
    World world;
    world.SetFrameStep(Seconds(0.1));
    int frames = 0;
    struct Counter : Component {
        int* n;
        explicit Counter(int* n) : n(n) {}
        void Update() override { ++*n; }
    };
    world.engine().CreateObject("c").AddComponent<Counter>(&frames);
    // The condition is tested before each frame, so the fifth Update ends the run without a sixth.
    EXPECT_TRUE(world.RunUntil([&] { return frames == 5; }, 10.0));
    EXPECT_EQ(frames, 5);
    // One second in 0.1 s frames adds ten updates to the five before. Ten sums of 0.1 fall just
    // short of 1.0 in double, and the slack in RunUntil prevents an eleventh frame.
    EXPECT_FALSE(world.RunUntil([] { return false; }, 1.0));
    EXPECT_EQ(frames, 15);
}

TEST(World, InstallsItsServicesAsTheCurrentOnesAndRestoresThem) {
    auto before = Preferences::Current();
    {
        World world;
        EXPECT_EQ(Preferences::Current().get(), &world.prefs());
        EXPECT_EQ(Clock::Default().get(), &world.clock());
        EXPECT_EQ(&Engine::Current(), &world.engine());
        world.device().OpenUrl("https://terms");
        EXPECT_EQ(world.engine().GetDevice().OpenedUrls(), (std::vector<std::string>{"https://terms"}));
        world.resources().AddText("en_strings", "a=b");
        EXPECT_EQ(world.engine().GetResources().Load("en_strings")->Text(), "a=b");
        EXPECT_EQ(world.engine().GetResources().Load("missing"), nullptr);
    }
    EXPECT_EQ(Preferences::Current(), before);
    EXPECT_EQ(Engine::CurrentOrNull(), nullptr);
}

}  // namespace

namespace {

TEST(Resources, UnregisteredNamesAreReadFromBuiltInFiles) {
    TempFolder assets;
    assets.Put("Resources/en_strings.txt", "hello=Hello");
    // A World would read built-in files from the default root, so the engine is put together by
    // hand around the temporary folder.
    HostServices services;
    services.clock = std::make_shared<ManualClock>();
    services.builtinFiles = std::make_shared<BuiltinFiles>(assets.Path());
    Engine engine(services);
    // The caller gives neither the Resources folder nor the .txt extension.
    auto res = engine.GetResources().Load("en_strings");
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(res->Text(), "hello=Hello");
    EXPECT_EQ(engine.GetResources().Load("ru_strings"), nullptr);
    // Registered text wins over a file of the same name, even one that has been loaded before.
    engine.GetResources().AddText("en_strings", "override");
    EXPECT_EQ(engine.GetResources().Load("en_strings")->Text(), "override");
}

TEST(World, DataFolderIsATemporaryFolderOfItsOwn) {
    // A copy of the path, because the data folder itself is gone after the block.
    std::filesystem::path root;
    {
        World world;
        root = world.data().Root();
        EXPECT_EQ(world.engine().GetDataFolder(), &world.data());
        EXPECT_EQ(DataFolder::Current().get(), &world.data());
        ASSERT_EQ(world.data().WriteText("cache/a.txt", "x"), FileStatus::Ok);
        EXPECT_TRUE(std::filesystem::exists(root / "cache/a.txt"));
    }
    EXPECT_FALSE(std::filesystem::exists(root));
}

}  // namespace
