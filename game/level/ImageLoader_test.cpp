/*
 * Runs ImageLoader against a scripted web root and an in-memory world, and checks what it reports,
 * caches and logs. Rig holds the world, the component the loader runs on and the lists its two
 * events fill; the fixture and the table test both build on it. A test first scripts answers with
 * Serve or fills the cache with Cache, then calls Start, then lets the world run and looks at the
 * lists. The root is a static of ImageLoader, so the Rig constructor sets it afresh for each test.
 */
#include "game/level/ImageLoader.h"

#include "game/level/LevelDataLoader.h"
#include "game/level/testing/LevelContent.h"
#include "platform/engine/World.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Corvel;

namespace {

const std::string kRoot = "http://legacy.test/vlx/5/";

// A world with one component to run the loader on, and what the loader reported.
struct Rig {
    // The world must stay declared before mono, which refers to an object made inside it; members
    // are initialised in this order.
    World world;
    Component& mono = world.engine().CreateObject("Mono").AddComponent<Component>();
    std::vector<LevelDataPtr> completed;
    std::vector<std::string> failed;
    std::shared_ptr<ImageLoader> loader;

    Rig() {
        EngineLog::SetEcho(false);
        ImageLoader::url = kRoot;
    }
    void Start(int index) {
        // The loader's level and its file number agree here: Start(7) makes a loader for level 8
        // that loads file 8.
        loader = ImageLoader::Create(mono, index + 1);
        loader->OnLoadColmlete +=
            Event<ImageLoader*, LevelDataPtr>::Make(this, nullptr, [this](ImageLoader*, LevelDataPtr d) { completed.push_back(d); });
        loader->OnLoadFailed +=
            Event<ImageLoader*, std::string>::Make(this, nullptr, [this](ImageLoader*, std::string e) { failed.push_back(e); });
        loader->StartLoad(index, ImageLoader::LoadType::DEFAULT);
    }
    void Serve(int file, const std::string& first = Picture(0), const std::string& shapes = ShapesText(5)) {
        auto n = std::to_string(file);
        world.http().ScriptText(kRoot + n + "_0.jpg", 200, first);
        world.http().ScriptText(kRoot + n + "_1.jpg", 200, Picture(1));
        world.http().ScriptText(kRoot + n + "_data.json", 200, shapes);
    }
    void Cache(int file, const std::string& first = Picture(0)) {
        auto names = LevelDataLoader::GetFilesPaths(file);
        world.data().WriteText(names[0], first);
        world.data().WriteText(names[1], Picture(1));
        world.data().WriteText(names[2], ShapesText(5));
    }
    bool Settled() { return world.RunUntil([&] { return !completed.empty() || !failed.empty(); }, 5.0); }
    bool Logged(const std::string& text) {
        auto lines = world.log().Lines();
        return std::any_of(lines.begin(), lines.end(), [&](auto& l) { return l.text == text; });
    }
    bool Cached(int file) {
        auto names = LevelDataLoader::GetFilesPaths(file);
        return std::all_of(names.begin(), names.end(), [&](auto& n) { return world.data().Exists(n); });
    }
    // This is not the negation of Cached: with one of the three files present, both answer false.
    bool NoneCached(int file) {
        auto names = LevelDataLoader::GetFilesPaths(file);
        return std::none_of(names.begin(), names.end(), [&](auto& n) { return world.data().Exists(n); });
    }
};

struct ImageLoaderTest : ::testing::Test, Rig {};

TEST_F(ImageLoaderTest, DownloadsAllThreeAtOnceCachesThemAndThenReadsTheCache) {
    Serve(8);
    Start(7);
    // Looked at before any frame has run, so the three requests must have been made inside
    // StartLoad itself and not one after another.
    EXPECT_EQ(world.http().Requests(),
              (std::vector<std::string>{kRoot + "8_0.jpg", kRoot + "8_1.jpg", kRoot + "8_data.json"}));
    ASSERT_TRUE(Settled());
    // A few frames past the first report, so that a second one would show up in the count below.
    world.RunFrames(5);
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_TRUE(failed.empty());
    EXPECT_EQ(completed[0]->levelInd, 8);
    EXPECT_TRUE(Cached(8));
    EXPECT_TRUE(Logged("img5_8_0.jpgзагружено на устройство"));
    // The pictures are cached re-encoded: still JPEGs of the same size.
    auto cachedPicture = world.data().Read("img5_8_1.jpg");
    std::string error;
    auto decoded = LevelDataLoader::DecodePicture(cachedPicture.bytes, &error);
    ASSERT_NE(decoded, nullptr) << error;
    EXPECT_EQ(decoded->width, completed[0]->picture2->width);
    EXPECT_EQ(decoded->height, completed[0]->picture2->height);
    EXPECT_EQ(world.data().Read("json5_8_data.json").Text(), ShapesText(5));

    completed.clear();
    // Start makes a new loader on the same world, so only the cached files link the two loads. The
    // request count of 3 below is still that of the first load.
    Start(7);
    EXPECT_EQ(completed.size(), 1u) << "read from the cache at once";
    EXPECT_EQ(world.http().Requests().size(), 3u);
}

TEST_F(ImageLoaderTest, APartlyCachedLevelIsDownloadedAgainWhole) {
    // Six shapes in the stale file against five on the root: the last check can tell which of them
    // the cache ends up with.
    world.data().WriteText("json5_8_data.json", ShapesText(6));
    Serve(8);
    Start(7);
    ASSERT_TRUE(Settled());
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(world.http().Requests().size(), 3u);
    EXPECT_EQ(world.data().Read("json5_8_data.json").Text(), ShapesText(5));
}

TEST_F(ImageLoaderTest, ClearsTheCacheBelowItsLevelFirst) {
    for (int file = 1; file <= 5; ++file) Cache(file);
    Serve(9);
    // Made directly because Start would tie the level to the file. With level 4, numbers 1 and 2
    // are cleared (2 + 1 < 4), while 3 stays (3 + 1 is not below 4).
    loader = ImageLoader::Create(mono, 4);
    loader->StartLoad(8, ImageLoader::LoadType::DEFAULT);
    // Numbers k with k + 1 below the loader's level go, each logged with k + 1.
    EXPECT_TRUE(NoneCached(1));
    EXPECT_TRUE(NoneCached(2));
    EXPECT_TRUE(Cached(3));
    EXPECT_TRUE(Cached(5));
    EXPECT_TRUE(Logged("Уровень 2Удалён с устройства"));
    EXPECT_TRUE(Logged("Уровень 3Удалён с устройства"));
    EXPECT_FALSE(Logged("Уровень 4Удалён с устройства"));
}

TEST(ImageLoader, BadFilesAreRefusedWithALogLineAndReportedOnce) {
    struct Case {
        const char* name;
        std::function<void(Rig&)> arrange;
        bool asksTheRoot;
    };
    const Case cases[] = {
        {"a picture the root does not have",
         [](Rig& r) {
             r.Serve(8);
             r.world.http().ScriptText(kRoot + "8_0.jpg", 500, "");
         },
         true},
        {"a downloaded picture that is not a JPEG", [](Rig& r) { r.Serve(8, "GIF89a not a picture"); }, true},
        {"a shapes file the root does not have",
         [](Rig& r) {
             r.Serve(8);
             r.world.http().ScriptText(kRoot + "8_data.json", 404, "");
         },
         true},
        {"downloaded shapes with four differences", [](Rig& r) { r.Serve(8, Picture(0), ShapesText(4)); }, true},
        {"downloaded shapes that are not JSON", [](Rig& r) { r.Serve(8, Picture(0), "[{\"x\": 1,"); }, true},
        {"a cached picture that is truncated", [](Rig& r) { r.Cache(8, Picture(0).substr(0, 200)); }, false},
        {"a root that is not an http(s) URL", [](Rig&) { ImageLoader::url = "file:///etc/"; }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh Rig for each case also puts the root back, which the last case changes after
        // construction.
        Rig r;
        c.arrange(r);
        r.Start(7);
        // Runs for a fixed time instead of stopping at the first report, so a repeated failure
        // would break the count of one.
        r.world.Advance(2.0);
        EXPECT_TRUE(r.completed.empty());
        ASSERT_EQ(r.failed.size(), 1u);
        EXPECT_TRUE(r.Logged("[ImageLoader] " + r.failed[0]));
        EXPECT_EQ(!r.world.http().Requests().empty(), c.asksTheRoot);
        // Cached is false as soon as one file is missing, so this does not claim that the cache is
        // empty.
        EXPECT_FALSE(r.Cached(8)) << "nothing unplayable is kept whole in the cache";
    }
}

}  // namespace
