/*
 * Drives LevelDataLoader through a simulated World whose HTTP replies, data folder, preferences
 * and clock are set by the test. A test scripts replies or fills the cache, starts a loader for a
 * file number, runs the world until an event arrives, and then looks at the events, the request
 * list and the cache. LoaderTest keeps one world for a whole test, while two of the table tests
 * build a new one per case. The failure count, the current root and the hash catalogue are read
 * through static functions of the loader, so the order of Start calls within a test matters.
 */
#include "game/level/LevelDataLoader.h"

#include "game/app/EventController.h"
#include "game/app/PlayerPrefsHelper.h"
#include "game/app/TestLogic.h"
#include "game/services/AnalyticCore.h"
#include "game/level/testing/LevelContent.h"
#include "platform/engine/World.h"
#include "platform/sdk/RecordingProductAnalytics.h"
#include "platform/ui/Button.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace Corvel;
using namespace std::chrono_literals;

namespace {

// Both roots end in a slash because file names are appended as they stand: file 7 gives kMain +
// "7_0.jpg", and the version catalogue is kMain + "../version.json".
const std::string kMain = "http://main.test/vlx/5-9c/";
const std::string kFallback = "http://fallback.test/vlx/5-9c/";

// A bare component with two uses: loaders are created on it, and the count test binds OnCount to
// it as an event listener.
struct Mono : Component {
    void OnCount(int count) { counts.push_back(count); }
    std::vector<int> counts;
};

// One sequencer object, two roots, and the record of what each loader reported.
struct LoaderTest : ::testing::Test {
    // Must stay the first member: mono is created from it during construction, and members are
    // destroyed in reverse order, so the loaders go before the world they run in.
    World world;
    Mono& mono = world.engine().CreateObject("Sequencer").AddComponent<Mono>();
    // Start adds each loader here, which keeps it alive until the end of the test even when the
    // caller ignores the returned pointer.
    std::vector<std::shared_ptr<LevelDataLoader>> loaders;
    std::vector<LevelDataPtr> completed;
    std::vector<LevelDataLoader::LoadFailData> failed;
    std::vector<int> webLoading;

    // The event controller is reached statically and the count test leaves a listener on it, so it
    // is reset on both sides of a test. The order of the roots gives their index: kMain is 0 and
    // kFallback is 1, which is what CurrentLinkInd is compared with.
    void SetUp() override {
        EngineLog::SetEcho(false);
        EventController::ResetForTesting();
        TestLogic::LoaderConfig = LoaderConfig({kMain, kFallback});
    }
    void TearDown() override { EventController::ResetForTesting(); }

    // The listeners go on before StartLoad, because the loader begins its work inside that call:
    // the timing test finds the first request already made when Start returns.
    std::shared_ptr<LevelDataLoader> Start(int file) {
        auto loader = LevelDataLoader::Create(mono, file);
        loader->OnLoadColmlete += Event<LevelDataLoader*, LevelDataPtr>::Make(
            this, nullptr, [this](LevelDataLoader*, LevelDataPtr d) { completed.push_back(d); });
        loader->OnLoadFailed += Event<LevelDataLoader*, LevelDataLoader::LoadFailData>::Make(
            this, nullptr, [this](LevelDataLoader*, LevelDataLoader::LoadFailData f) { failed.push_back(f); });
        loader->OnWebLoading +=
            Event<LevelDataLoader*, int>::Make(this, nullptr, [this](LevelDataLoader*, int n) { webLoading.push_back(n); });
        loader->StartLoad(LevelDataLoader::LoadType::DEFAULT);
        loaders.push_back(loader);
        return loader;
    }
    // Five shapes are enough for a valid level; the invalid-content test uses four as a rejected
    // one.
    void ServeLevel(const std::string& root, int file, const std::string& shapes = ShapesText(5)) {
        auto n = std::to_string(file);
        world.http().ScriptText(root + n + "_0.jpg", 200, Picture(0));
        world.http().ScriptText(root + n + "_1.jpg", 200, Picture(1));
        world.http().ScriptText(root + n + "_data.json", 200, shapes);
    }
    void CacheLevel(int file, const std::string& shapes = ShapesText(5), const std::string& first = Picture(0)) {
        auto names = LevelDataLoader::GetFilesPaths(file);
        world.data().WriteText(names[0], first);
        world.data().WriteText(names[1], Picture(1));
        world.data().WriteText(names[2], shapes);
    }
    // Counts exact matches of the full URL. The request list grows over the whole life of the
    // world, so a second load of the same file adds to the earlier count.
    std::size_t Asked(const std::string& url) {
        auto& r = world.http().Requests();
        return static_cast<std::size_t>(std::count(r.begin(), r.end(), url));
    }
    std::size_t LevelFileRequests() {
        auto& r = world.http().Requests();
        return static_cast<std::size_t>(std::count_if(r.begin(), r.end(), [](const std::string& u) {
            return u.ends_with(".jpg") || u.ends_with("_data.json");
        }));
    }
    // Compares whole lines, not parts of them, so an expected text must match the logged one
    // letter for letter.
    bool Logged(const std::string& text) {
        auto lines = world.log().Lines();
        return std::any_of(lines.begin(), lines.end(), [&](auto& l) { return l.text == text; });
    }
    // Stops at the first completion or failure, or gives up after 30 s, well beyond the 10 s fetch
    // timeout. It looks at lists that keep growing, so a test that loads again must clear both
    // first or this returns true at once.
    bool Settled() { return world.RunUntil([&] { return !completed.empty() || !failed.empty(); }, 30.0); }
};

// Each case checks the source by its traces: the number of level files requested, the OnWebLoading
// reports, and what is in the cache afterwards.
TEST_F(LoaderTest, ChoosesBuiltinFilesThenTheCacheThenTheContentRoot) {
    struct Case {
        const char* name;
        int file;
        bool cached;       // all three files in the cache
        int partialCache;  // how many of the three are cached when not all
        std::size_t levelRequests;
        bool web;
    };
    const Case cases[] = {
        {"built-in file 2", 2, false, 0, 0, false},
        {"built-in file 3 even when cached", 3, true, 0, 0, false},
        {"file 4 from the cache", 4, true, 0, 0, false},
        {"file 4 from the root", 4, false, 0, 3, true},
        {"two of three cached: all downloaded", 5, false, 2, 3, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world per case starts with an empty cache and request list, so the counts below
        // are those of this case alone.
        World w;
        TestLogic::LoaderConfig = LoaderConfig({kMain, kFallback});
        auto& m = w.engine().CreateObject("Sequencer").AddComponent<Mono>();
        // The order of the paths is fixed: 0 is the first picture, 1 the second and 2 the shape
        // data.
        auto names = LevelDataLoader::GetFilesPaths(c.file);
        if (c.cached) {
            w.data().WriteText(names[0], Picture(0));
            w.data().WriteText(names[1], Picture(1));
            w.data().WriteText(names[2], ShapesText(5));
        }
        // For file 5 this puts "stale" in both picture slots and leaves the data file out. An
        // incomplete cache must not be mixed with downloads, so all three files are fetched and
        // the stale text is replaced.
        for (int i = 0; i < c.partialCache; ++i) w.data().WriteText(names[static_cast<std::size_t>(i)], "stale");
        auto n = std::to_string(c.file);
        // Served in every case, including those that should not download. A wrong choice of source
        // then still completes and shows up in the request count instead of as a timeout.
        w.http().ScriptText(kMain + n + "_0.jpg", 200, Picture(0));
        w.http().ScriptText(kMain + n + "_1.jpg", 200, Picture(1));
        w.http().ScriptText(kMain + n + "_data.json", 200, ShapesText(5));
        LevelDataPtr done;
        std::vector<int> web;
        auto loader = LevelDataLoader::Create(m, c.file);
        loader->OnLoadColmlete += Event<LevelDataLoader*, LevelDataPtr>::Make(
            &done, nullptr, [&](LevelDataLoader*, LevelDataPtr d) { done = d; });
        loader->OnWebLoading += Event<LevelDataLoader*, int>::Make(&web, nullptr, [&](LevelDataLoader*, int f) { web.push_back(f); });
        loader->StartLoad(LevelDataLoader::LoadType::DEFAULT);
        ASSERT_TRUE(w.RunUntil([&] { return done != nullptr; }, 5.0));
        EXPECT_EQ(done->levelInd, c.file);
        EXPECT_EQ(done->picture1->width, 800);
        auto& r = w.http().Requests();
        // Filters by name ending, because the catalogue requests are in the same list and would
        // otherwise be counted as level files.
        auto levelRequests = std::count_if(r.begin(), r.end(), [](auto& u) { return u.ends_with(".jpg") || u.ends_with("_data.json"); });
        EXPECT_EQ(static_cast<std::size_t>(levelRequests), c.levelRequests);
        // A download is announced once per level with its file number, not once for each of the
        // three fetches.
        EXPECT_EQ(web, c.web ? std::vector<int>{c.file} : std::vector<int>{});
        // The catalogues are asked by every loader, whatever its source.
        EXPECT_EQ(std::count(r.begin(), r.end(), kMain + "images.json"), 1);
        EXPECT_EQ(std::count(r.begin(), r.end(), kMain + "../version.json"), 1);
        // Downloads land in the cache unchanged; built-in files never do.
        w.RunFrames(20);
        // Holds for cached file 3 too, since the test itself wrote that copy and the loader leaves
        // it alone. For file 2 nothing was written, so the texts must differ.
        EXPECT_EQ(w.data().Read(names[2]).Text() == ShapesText(5), c.web || c.cached);
        if (c.file <= 3 && !c.cached) {
            EXPECT_FALSE(w.data().Exists(names[0]));
        }
        if (c.web) {
            EXPECT_EQ(w.data().Read(names[0]).Text(), Picture(0));
        }
    }
}

TEST_F(LoaderTest, TheThreeFetchesStartATenthOfASecondApartInRealTime) {
    ServeLevel(kMain, 7);
    world.engine().SetTimeScale(0);  // the gaps are real time, not game time
    Start(7);
    auto n = kMain + "7";
    EXPECT_EQ(Asked(n + "_0.jpg"), 1u);
    // The checks bracket each start: at 0.09 s the second request is not out, at 0.11 s it is and
    // the third is not, and at 0.21 s the third is out as well.
    world.Advance(0.09);
    EXPECT_EQ(Asked(n + "_1.jpg"), 0u);
    world.Advance(0.02);
    EXPECT_EQ(Asked(n + "_1.jpg"), 1u);
    EXPECT_EQ(Asked(n + "_data.json"), 0u);
    world.Advance(0.1);
    EXPECT_EQ(Asked(n + "_data.json"), 1u);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(completed.size(), 1u);
}

// The cache holds all three files, so each case first reads from there, finds the content unusable
// and turns to the server. Only the last case has a server copy that is just as bad, and that ends
// in a failure instead of another round.
TEST_F(LoaderTest, InvalidContentIsDownloadedAgainOnceThenReported) {
    struct Case {
        const char* name;
        std::string cachedShapes, cachedFirst, serverShapes;
        bool completes;
    };
    const Case cases[] = {
        {"four shapes in the cache", ShapesText(4), Picture(0), ShapesText(5), true},
        {"empty array in the cache", "[]", Picture(0), ShapesText(5), true},
        {"not an array in the cache", "{\"array\": []}", Picture(0), ShapesText(5), true},
        {"unreadable cached picture", ShapesText(5), "not a picture", ShapesText(5), true},
        {"odd path in the cache", R"([{"x":1,"y":1,"width":2,"height":2,"path":[1,2,3]}])", Picture(0), ShapesText(6), true},
        {"the server's files are broken too", ShapesText(4), Picture(0), ShapesText(4), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        TestLogic::LoaderConfig = LoaderConfig({kMain, kFallback});
        auto& m = w.engine().CreateObject("Sequencer").AddComponent<Mono>();
        auto names = LevelDataLoader::GetFilesPaths(9);
        // Only the first picture and the shapes vary; the second picture is valid in every case.
        w.data().WriteText(names[0], c.cachedFirst);
        w.data().WriteText(names[1], Picture(1));
        w.data().WriteText(names[2], c.cachedShapes);
        w.http().ScriptText(kMain + "9_0.jpg", 200, Picture(0));
        w.http().ScriptText(kMain + "9_1.jpg", 200, Picture(1));
        w.http().ScriptText(kMain + "9_data.json", 200, c.serverShapes);
        int done = 0, fails = 0;
        auto loader = LevelDataLoader::Create(m, 9);
        loader->OnLoadColmlete += Event<LevelDataLoader*, LevelDataPtr>::Make(&done, nullptr, [&](auto*, auto) { ++done; });
        loader->OnLoadFailed += Event<LevelDataLoader*, LevelDataLoader::LoadFailData>::Make(&fails, nullptr, [&](auto*, auto) { ++fails; });
        loader->StartLoad(LevelDataLoader::LoadType::DEFAULT);
        ASSERT_TRUE(w.RunUntil([&] { return done + fails > 0; }, 10.0));
        // A second report or another download would arrive in this time, so the exact counts below
        // also rule out late repeats.
        w.Advance(3.0);  // quiet: nothing further arrives
        EXPECT_EQ(done, c.completes ? 1 : 0);
        EXPECT_EQ(fails, c.completes ? 0 : 1);
        auto& r = w.http().Requests();
        // The cached read makes no request, so the one request is the forced download. In the last
        // case it also shows that a bad download does not start another.
        EXPECT_EQ(std::count(r.begin(), r.end(), kMain + "9_data.json"), 1) << "one forced download at most" << ::testing::PrintToString(r);
        if (c.completes) {
            EXPECT_EQ(w.data().Read(names[2]).Text(), c.serverShapes);
            EXPECT_EQ(w.data().Read(names[0]).Text(), Picture(0));
        } else {
            EXPECT_FALSE(w.data().Exists(names[2])) << "broken files are not read again";
        }
    }
}

TEST_F(LoaderTest, FailedFetchesReportOnceAndTheThirdFailingLoaderSwitchesToTheFallback) {
    // Every fetch of files 10..12 fails in its own way; each loader reports once.
    world.http().ScriptText(kMain + "10_0.jpg", 500, "oops");
    world.http().ScriptError(kMain + "10_1.jpg", "connection refused");
    world.http().ScriptText(kMain + "10_data.json", 404, "");
    // The status is 200 but the body stops after 200 characters, so the failure comes from reading
    // the picture and not from the request.
    world.http().ScriptText(kMain + "11_0.jpg", 200, Picture(0).substr(0, 200));  // truncated
    world.http().ScriptText(kMain + "11_1.jpg", 200, Picture(1));
    world.http().ScriptText(kMain + "11_data.json", 200, ShapesText(5));
    // file 12: nothing answers, so its fetches time out after 10 s.
    Start(10);
    ASSERT_TRUE(world.RunUntil([&] { return failed.size() == 1; }, 2.0));
    // Leaves time for the remaining fetches of file 10 to fail too; the counts after it show that
    // they are not reported separately.
    world.Advance(1.0);
    EXPECT_EQ(failed.size(), 1u);
    EXPECT_EQ(LevelDataLoader::LoadFailCount(), 1);
    EXPECT_EQ(failed[0].levelInd, 10);
    EXPECT_EQ(failed[0].url, kMain);
    Start(11);
    ASSERT_TRUE(world.RunUntil([&] { return failed.size() == 2; }, 2.0));
    EXPECT_FALSE(world.data().Exists(LevelDataLoader::GetFilesPaths(11)[0])) << "a broken picture is not cached";
    Start(12);
    // At 9.5 s the fetches of file 12 are still pending, so there are two failures and the root
    // index is still 0. The timeout at 10 s falls in the next wait and brings the third failure,
    // which moves the index to 1.
    world.Advance(9.5);
    EXPECT_EQ(failed.size(), 2u);
    EXPECT_EQ(LevelDataLoader::CurrentLinkInd(), 0);
    ASSERT_TRUE(world.RunUntil([&] { return failed.size() == 3; }, 1.0));
    // The report carries the root this loader used, not the one that its own failure has just
    // switched to.
    EXPECT_EQ(failed[2].url, kMain);
    EXPECT_EQ(LevelDataLoader::CurrentLinkInd(), 1);
    EXPECT_TRUE(Logged("CDN fallback link activated"));
    // Later loaders take the fallback; a fourth failure switches nothing further.
    Start(13);
    ASSERT_TRUE(world.RunUntil([&] { return failed.size() == 4; }, 12.0));
    EXPECT_EQ(failed[3].url, kFallback);
    // LevelLoader compares these same two values to choose between another try and the disconnect
    // popup.
    EXPECT_EQ(failed[3].url, LevelDataLoader::LastRoot());
    EXPECT_GT(Asked(kFallback + "13_0.jpg"), 0u);
    EXPECT_GT(Asked(kFallback + "images.json"), 0u);
    EXPECT_EQ(LevelDataLoader::CurrentLinkInd(), 1);
    // File 14 is served from the fallback only, so its completion proves that the new root is in
    // use for level files.
    ServeLevel(kFallback, 14);
    Start(14);
    ASSERT_TRUE(world.RunUntil([&] { return completed.size() == 1; }, 2.0));
}

TEST_F(LoaderTest, TheCarrierNetworkReportsEachFailureToAnalytics) {
    auto recorder = std::make_shared<Sdk::Recorder>();
    auto analytics = std::make_shared<Sdk::RecordingProductAnalytics>(recorder);
    // The recorder and the preference are set before AnalyticCore is created, and one frame is run
    // before any loader starts.
    Sdk::ProductAnalytics::SetShared(analytics);
    world.prefs().SetInt(AnalyticCore::USE_AMPLITUDE_KEY, 1);
    world.engine().CreateObject("AnalyticCore").AddComponent<AnalyticCore>();
    world.RunFrame();
    // Gathers the "logh" texts of the error events in the order they were sent; other events and
    // properties are passed over.
    auto errors = [&] {
        std::vector<std::string> out;
        for (const auto& e : analytics->Events())
            for (const auto& [key, value] : e.properties)
                if (e.name == AnalyticCore::ERROR_EVENT && key == "logh") out.push_back(std::get<std::string>(value));
        return out;
    };
    world.device().SetInternetReachability(Reachability::ViaCarrierDataNetwork);
    world.http().ScriptText(kMain + "20_0.jpg", 500, "");
    Start(20);
    ASSERT_TRUE(world.RunUntil([&] { return !failed.empty(); }, 2.0));
    // Loader 21 runs on the local network with nothing scripted, so its fetches end by timeout,
    // hence the 12 s limit in the next wait.
    world.device().SetInternetReachability(Reachability::ViaLocalAreaNetwork);
    Start(21);
    ASSERT_TRUE(world.RunUntil([&] { return failed.size() == 2; }, 12.0));
    ASSERT_GE(errors().size(), 1u);
    EXPECT_EQ(errors().front(), "ImageNotLoaded");
    // Taken once loader 21 has failed. Another 12 s, longer than the 10 s timeout, must then add
    // no error event.
    auto before = errors().size();
    world.Advance(12.0);
    EXPECT_EQ(errors().size(), before);
    // The shared analytics object is static and would otherwise stay in place after this test.
    Sdk::ProductAnalytics::SetShared(nullptr);
}

// File 57 is the probe. A saved count of 100 covers it and the load goes ahead, while a saved
// count of 40 does not, so the catalogue's answer is awaited first.
TEST_F(LoaderTest, TheSavedCountDecidesWhetherToWaitForTheCountCatalogue) {
    auto& bus = world.engine().CreateObject("Bus").AddComponent<Mono>();
    EventController::AddListener(EventMessage::OnLevelCountUpdated, EventListener<int>::Bind<&Mono::OnCount>(bus), false);
    ServeLevel(kMain, 57);

    // Saved 100: the load starts before the catalogue answers.
    world.http().ScriptText(kMain + "images.json", 200, R"({"count": 120})", 1000ms);
    Start(57);
    EXPECT_EQ(Asked(kMain + "57_0.jpg"), 1u);
    ASSERT_TRUE(Settled());
    // Passes the 1000 ms delay of the reply. The new count must then have reached the listener
    // exactly once and be stored in the preferences.
    world.Advance(1.1);
    EXPECT_EQ(bus.counts, std::vector<int>{120});
    EXPECT_EQ(world.prefs().GetInt("levelCount"), 120);

    struct Case {
        const char* name;
        int saved;
        std::string reply;  // "" for a failed request
        bool loads;
        std::optional<int> stored;
    };
    // The count in force is compared with 57: 60 covers it and the level loads, 50 does not and
    // the loader reports a failure. An unreadable reply leaves 40, which is also too small, but a
    // failed request lets the load run and keeps the stored 40.
    const Case cases[] = {
        {"saved 40, new count 60", 40, R"({"count": 60})", true, 60},
        {"saved 40, new count 50: nothing to load, reported", 40, R"({"count": 50})", false, 50},
        {"saved 40, catalogue unreadable: the saved count decides", 40, R"({"count": "many"})", false, 40},
        {"saved 40, catalogue failed: the load runs", 40, "", true, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The world is shared by the cases here, so old results have to go before Settled can wait
        // for new ones.
        completed.clear();
        failed.clear();
        world.prefs().SetInt("levelCount", c.saved);
        if (c.reply.empty()) world.http().ScriptText(kMain + "images.json", 500, "", 300ms);
        else world.http().ScriptText(kMain + "images.json", 200, c.reply, 300ms);
        auto asked = Asked(kMain + "57_0.jpg");
        Start(57);
        // 0.2 s is still ahead of the catalogue's reply, which is delayed by 300 ms.
        world.Advance(0.2);
        EXPECT_EQ(Asked(kMain + "57_0.jpg"), asked) << "waits for the catalogue";
        ASSERT_TRUE(Settled());
        EXPECT_EQ(completed.size(), c.loads ? 1u : 0u);
        EXPECT_EQ(failed.size(), c.loads ? 0u : 1u);
        EXPECT_EQ(world.prefs().GetInt("levelCount"), *c.stored);
    }
}

// The loaders here use the built-in files 2 and 3, so no level downloads mix with the catalogue
// request. A file without a known hash gives an empty string.
TEST_F(LoaderTest, TheHashCatalogueIsDownloadedCachedAndReadBack) {
    EXPECT_EQ(LevelDataLoader::GetImageHash(7), "");
    // A text that is not JSON leaves the catalogue as it was and lets the next loader try again.
    world.http().ScriptText(kMain + "hashes.json", 200, "{not json");
    Start(2);
    world.Advance(0.5);
    EXPECT_EQ(LevelDataLoader::GetImageHash(7), "");
    // The number under "8" is not a string, yet it does not spoil the catalogue: the entry for 7
    // is still read, and the text is cached exactly as received.
    world.http().ScriptText(kMain + "hashes.json", 200, R"({"7": "ab12", "8": 5})");
    Start(3);
    world.Advance(0.5);
    EXPECT_EQ(LevelDataLoader::GetImageHash(7), "ab12");
    EXPECT_EQ(LevelDataLoader::GetImageHash(9), "");
    EXPECT_EQ(world.data().Read("hashes.json").Text(), R"({"7": "ab12", "8": 5})");
    // Once downloaded, later loaders do not ask again.
    Start(2);
    world.Advance(0.5);
    // One request for the unreadable reply and one for the good one; the third loader adds none.
    EXPECT_EQ(Asked(kMain + "hashes.json"), 2u);
}

TEST_F(LoaderTest, AFailedCacheWriteOffersARetryOfThatWrite) {
    // The helper has to exist before the load, because refused cache writes are queued on it and
    // its popup offers the retry.
    auto& writer = world.engine().CreateObject("PlayerPrefsHelper").AddComponent<PlayerPrefsHelper>();
    bool full = true;
    // Returning false refuses the write. The hook refers to the local flag, so clearing it later
    // lets the retried writes through.
    world.data().SetWriteHook([&](const std::filesystem::path&) { return !full; });
    ServeLevel(kMain, 30);
    Start(30);
    ASSERT_TRUE(Settled());
    world.RunFrames(20);
    EXPECT_EQ(completed.size(), 1u) << "the level in memory is unaffected";
    // One entry for each file of the level. A single press of button 0 later works through all
    // three and empties the queue.
    ASSERT_EQ(writer.QueuedRetries(), 3u);
    ASSERT_NE(writer.NoSpacePopup(), nullptr);
    // The spelling is part of the check, since Logged wants the exact text; changing the loader's
    // message breaks this line.
    EXPECT_TRUE(Logged("[LevelDataLoader] WRITE ERROR: NO DISK SPCE"));
    EXPECT_TRUE(Logged("WRITE ERROR: NO DISK SPACE"));
    full = false;
    writer.NoSpacePopup()->GetButton(0)->Press();
    EXPECT_EQ(writer.QueuedRetries(), 0u);
    for (const auto& name : LevelDataLoader::GetFilesPaths(30)) EXPECT_TRUE(world.data().Exists(name)) << name;
}

TEST(LevelContentRoots, OnlyAbsoluteHttpUrlsEndingInASlashAreRoots) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"http://127.0.0.1:47782/vlx/5-9c/", true}, {"HTTPS://cdn.example/vlx/", true},
        {"http://cdn.example/vlx", false},          {"file:///etc/", false},
        {"/vlx/5-9c/", false},                      {"http:///vlx/", false},
        {"http://cdn example/", false},             {"", false},
        {"ftp://cdn.example/", false},
    };
    for (const auto& c : cases) EXPECT_EQ(LevelDataLoader::IsContentRoot(c.url), c.ok) << c.url;
    // The entry in the middle is not a root and is dropped, while the other two keep their order.
    // LastRoot is therefore the last usable entry.
    TestLogic::LoaderConfig = LoaderConfig({"http://main/a/", "../../etc/", "https://fallback/a/"});
    EXPECT_EQ(LevelDataLoader::ContentRoots(), (std::vector<std::string>{"http://main/a/", "https://fallback/a/"}));
    EXPECT_EQ(LevelDataLoader::LastRoot(), "https://fallback/a/");
}

}  // namespace
