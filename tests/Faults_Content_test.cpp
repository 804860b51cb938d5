// The level content from the local server program, its main root through a spoiling proxy and
// the program itself as the fallback root: a picture or the shapes file answering 500, stalling or
// cut off.
// Every load ends, with the level or with a reported failure (so the level screen can offer its
// retry and never waits behind the shutter); no spoiled file is cached as a level; and after the
// failures the loads move to the fallback root and the level comes.

#include "game/app/TestLogic.h"
#include "game/level/LevelDataLoader.h"
#include "platform/engine/World.h"
#include "platform/host/MainThreadHttp.h"
#include "tests/FaultHttpProxy.h"
#include "tests/LocalServerProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace Corvel {
namespace {

using Testing::FaultHttpProxy;
using Testing::LocalServerProcess;

struct Mono : Component {};

// The host's HTTP with the loader's time-outs cut short, so that a stalled file times out (on the
// real transfer) in two seconds instead of ten.
class ShortTimeoutHttp final : public IHttpGet {
public:
    static constexpr std::chrono::milliseconds LIMIT{2000};
    explicit ShortTimeoutHttp(Dispatcher& dispatcher) : http_(dispatcher) {}
    void Get(const std::string& url, std::chrono::milliseconds timeout, Callback done) override {
        http_.Get(url, std::min(timeout, LIMIT), std::move(done));
    }

private:
    EngineHttpGet http_;
};

struct ContentFaultCase {
    const char* name;
    const char* file;
    FaultHttpProxy::Fault fault;
};

class FaultsContentTest : public ::testing::TestWithParam<ContentFaultCase> {
protected:
    FaultsContentTest() {
        EngineLog::SetEcho(false);
        std::filesystem::create_directory_symlink(CORVEL_LOCAL_SERVER_CONTENT, serverData_.Path() / "content");
        world_.engine().Services().http = std::make_shared<ShortTimeoutHttp>(world_.engine().GetDispatcher());
    }
    ~FaultsContentTest() override { TestLogic::LoaderConfig = {}; }

    struct Outcome {
        LevelDataPtr data;
        std::optional<LevelDataLoader::LoadFailData> failure;
    };
    // Runs frames until the loader reports; nothing at all within the limit is a stuck load.
    Outcome Load(int file) {
        Outcome out;
        auto loader = LevelDataLoader::Create(mono_, file);
        loader->OnLoadColmlete += Event<LevelDataLoader*, LevelDataPtr>::Make(&out, nullptr,
                                                                             [&](auto*, LevelDataPtr d) { out.data = d; });
        loader->OnLoadFailed += Event<LevelDataLoader*, LevelDataLoader::LoadFailData>::Make(
            &out, nullptr, [&](auto*, LevelDataLoader::LoadFailData f) { out.failure = f; });
        loader->StartLoad(LevelDataLoader::LoadType::DEFAULT);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!out.data && !out.failure && std::chrono::steady_clock::now() < until) {
            world_.RunFrame();
            std::this_thread::yield();
        }
        world_.RunFrames(30);  // the cache writes after the last picture
        return out;
    }

    TempFolder serverData_;
    World world_;
    Mono& mono_ = world_.engine().CreateObject("Sequencer").AddComponent<Mono>();
};

TEST_P(FaultsContentTest, EveryLoadEndsAndTheFallbackRootBringsTheLevel) {
    LocalServerProcess server(LocalServerProcess::FreePorts(serverData_.Path()));
    ASSERT_TRUE(server.WaitStarted()) << server.Output();
    FaultHttpProxy proxy(server.Ports().http);
    proxy.Fail(std::string("/5-9c/") + GetParam().file, GetParam().fault);
    const std::string path = "/vlx/5-9c/";
    TestLogic::LoaderConfig = LoaderConfig(
        {proxy.Origin() + path, "http://127.0.0.1:" + std::to_string(server.Ports().http) + path});

    constexpr int FILE = 4;
    const bool onMainRoot = LevelDataLoader::CurrentLinkInd() == 0;  // a process of its own starts there
    int failures = 0;
    Outcome out;
    for (int attempt = 0; attempt <= LevelDataLoader::FALLBACK_FAIL_COUNT && !out.data; ++attempt) {
        out = Load(FILE);
        ASSERT_TRUE(out.data || out.failure) << "load " << attempt << " never ended";
        if (out.failure) {
            ++failures;
            EXPECT_EQ(out.failure->levelInd, FILE);
            // A failed level leaves no complete set of files to be taken for it later.
            EXPECT_FALSE(world_.data().Exists("img5_4_0.jpg") && world_.data().Exists("img5_4_1.jpg") &&
                         world_.data().Exists("json5_4_data.json"));
        }
    }
    ASSERT_TRUE(out.data) << "the fallback root never brought the level";
    if (onMainRoot) {
        EXPECT_EQ(failures, LevelDataLoader::FALLBACK_FAIL_COUNT);
    }
    EXPECT_EQ(out.data->picture1->width, LevelDataLoader::PICTURE_WIDTH);
    EXPECT_EQ(out.data->picture2->height, LevelDataLoader::PICTURE_HEIGHT);
    if (failures > 0) {
        EXPECT_GT(proxy.RequestCount(GetParam().file), 0u);
    }
    EXPECT_EQ(server.Stop(SIGTERM), 0);
}

using F = FaultHttpProxy::Fault;
INSTANTIATE_TEST_SUITE_P(Faults, FaultsContentTest,
                         ::testing::Values(ContentFaultCase{"PictureServerError", "4_0.jpg", F::ServerError},
                                           ContentFaultCase{"PictureTruncated", "4_1.jpg", F::Truncated},
                                           ContentFaultCase{"PictureStalled", "4_1.jpg", F::Stall},
                                           ContentFaultCase{"ShapesStalled", "4_data.json", F::Stall},
                                           ContentFaultCase{"ShapesServerError", "4_data.json", F::ServerError},
                                           ContentFaultCase{"ShapesTruncated", "4_data.json", F::Truncated}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Corvel
