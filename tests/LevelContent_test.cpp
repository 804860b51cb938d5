// The level content loader against a real content host on 127.0.0.1: a generated tree served from
// a main and a fallback root, with the failures a content host can have.

#include "apps/levelgen/ContentTree.h"
#include "game/app/TestLogic.h"
#include "game/level/LevelDataLoader.h"
#include "platform/engine/TempFolder.h"
#include "platform/engine/World.h"
#include "platform/host/MainThreadHttp.h"
#include "tests/peers/ContentHost.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <thread>

using namespace Corvel;
using Corvel::Test::ContentHost;

namespace {

// An empty component, enough to give the loader an owner inside the test world.
struct Mono : Component {};

// The generated tree is shared by the whole suite, while each test gets its own host and world, so
// request counts, injected failures and cached files start afresh.
class LevelContentTest : public ::testing::Test {
protected:
    // Runs before any fixture is constructed, which the host member relies on when it dereferences
    // the tree pointer. The 6 is the level count that the tests later expect in the prefs.
    static void SetUpTestSuite() {
        tree_ = new TempFolder();
        std::string error;
        ASSERT_TRUE(LevelGen::WriteContentTree(tree_->Path(), 6, &error)) << error;
    }
    static void TearDownTestSuite() { delete tree_; }

    void SetUp() override {
        EngineLog::SetEcho(false);
        world.engine().Services().http = std::make_shared<EngineHttpGet>(world.engine().GetDispatcher());
        // The configuration is static and outlives a test, so it is set again for each new host.
        // The order matters: main is index 0, fallback index 1.
        TestLogic::LoaderConfig = LoaderConfig({host.RootUrl(ContentHost::Root::Main), host.RootUrl(ContentHost::Root::Fallback)});
    }

    struct Outcome {
        LevelDataPtr data;
        std::optional<LevelDataLoader::LoadFailData> failure;
    };
    // Runs frames until the loader reports, with the host answering in real time.
    Outcome Load(int file) {
        Outcome out;
        auto loader = LevelDataLoader::Create(mono, file);
        loader->OnLoadColmlete += Event<LevelDataLoader*, LevelDataPtr>::Make(&out, nullptr, [&](auto*, LevelDataPtr d) { out.data = d; });
        loader->OnLoadFailed += Event<LevelDataLoader*, LevelDataLoader::LoadFailData>::Make(
            &out, nullptr, [&](auto*, LevelDataLoader::LoadFailData f) { out.failure = f; });
        loader->StartLoad(LevelDataLoader::LoadType::DEFAULT);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // On a timeout both members stay empty, so the caller's assertion on either one fails
        // instead of the test hanging.
        while (!out.data && !out.failure && std::chrono::steady_clock::now() < until) {
            world.RunFrame();
            std::this_thread::yield();
        }
        world.RunFrames(30);  // the cache writes after the last picture
        return out;
    }
    std::string TreeFile(const std::string& name) {
        // Binary mode keeps the bytes as they are on disk for the comparison with the cache.
        std::ifstream in(tree_->Path() / ContentHost::CONTENT_PATH / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    static inline TempFolder* tree_ = nullptr;
    ContentHost host{tree_->Path()};
    World world;
    // Must stay declared after the world, since members are initialised in declaration order.
    Mono& mono = world.engine().CreateObject("Sequencer").AddComponent<Mono>();
};

TEST_F(LevelContentTest, DownloadsALevelCachesItAsServedAndReadsTheCatalogues) {
    auto out = Load(4);
    ASSERT_TRUE(out.data);
    EXPECT_EQ(out.data->picture1->width, 800);
    EXPECT_EQ(out.data->picture1->height, 500);
    // The cache name is a prefix plus the served name: 4_0.jpg is stored as img5_4_0.jpg.
    EXPECT_EQ(world.data().Read("img5_4_0.jpg").Text(), TreeFile("4_0.jpg"));
    EXPECT_EQ(world.data().Read("json5_4_data.json").Text(), TreeFile("4_data.json"));
    EXPECT_EQ(world.prefs().GetInt("levelCount"), 6);
    EXPECT_EQ(world.prefs().GetInt("imagesVersion"), LevelGen::CONTENT_VERSION);
    EXPECT_EQ(world.data().Read("hashes.json").Text(), TreeFile("hashes.json"));
    EXPECT_FALSE(LevelDataLoader::GetImageHash(4).empty());
    // A second load comes from the cache: no level file is asked again.
    auto again = Load(4);
    ASSERT_TRUE(again.data);
    // The count covers both loads, so 1 means that the second one added no request.
    EXPECT_EQ(host.RequestCount(ContentHost::Root::Main, "4_0.jpg"), 1u);
    // A file beyond the served count is reported, not left waiting.
    auto beyond = Load(7);
    ASSERT_TRUE(beyond.failure);
    EXPECT_FALSE(beyond.data);
    // Level 7 lies past the count of 6, and the loader must refuse it without asking for its
    // picture.
    EXPECT_EQ(host.RequestCount(ContentHost::Root::Main, "7_0.jpg"), 0u);
}

TEST_F(LevelContentTest, ThreeFailingLoadersMoveTheLoadsToTheFallbackRoot) {
    using F = ContentHost::Failure;
    host.Fail(ContentHost::Root::Main, "4_0.jpg", F::ServerError);
    // Here the second picture fails, so a level with one good picture must fail too.
    host.Fail(ContentHost::Root::Main, "5_1.jpg", F::Truncated);
    host.Fail(ContentHost::Root::Main, "6_0.jpg", F::CorruptJpeg);
    const std::string main = host.RootUrl(ContentHost::Root::Main);
    for (int file : {4, 5, 6}) {
        SCOPED_TRACE(file);
        auto out = Load(file);
        ASSERT_TRUE(out.failure);
        EXPECT_EQ(out.failure->url, main);
        // One picture of a failed level may be cached, but not both.
        EXPECT_FALSE(world.data().Exists("img5_" + std::to_string(file) + "_0.jpg") &&
                     world.data().Exists("img5_" + std::to_string(file) + "_1.jpg"));
    }
    EXPECT_EQ(LevelDataLoader::CurrentLinkInd(), 1);
    // The main root still serves a corrupt 6_0.jpg, so this load can succeed only through the
    // fallback.
    auto out = Load(6);
    ASSERT_TRUE(out.data);
    EXPECT_EQ(host.RequestCount(ContentHost::Root::Fallback, "6_0.jpg"), 1u);
}

}  // namespace
