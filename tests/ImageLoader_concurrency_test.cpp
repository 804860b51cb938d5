// The image downloader's hand-over between threads: transfers and decoding run on workers, the
// results reach the main thread through the dispatcher. Built into the ThreadSanitizer run.

#include "backend/transport/SimpleImageLoader.h"
#include "platform/engine/World.h"
#include "platform/runtime/testing/WaitUntil.h"
#include "tests/peers/HttpHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Corvel::Utils {
namespace {

using namespace std::chrono_literals;

// Callbacks are expected during RunFrame on this thread, which is why the counters are plain ints.
// A callback on a worker would be a data race for ThreadSanitizer to report.
TEST(ImageLoaderConcurrency, ManyLoadsJoinedAndCancelledAllSettleOnTheMainThread) {
    EngineLog::SetEcho(false);
    World world;
    Corvel::Test::HttpHost host;
    RgbaImage image{16, 16, std::vector<std::uint8_t>(16 * 16 * 4, 90)};
    auto png = EncodePng(image);
    for (int i = 0; i < 8; ++i) host.SetFile("/p/" + std::to_string(i) + ".png", std::string(png.begin(), png.end()));
    Corvel::Test::HttpHost::Reply broken;
    // A failed transfer must skip its callback yet still leave the active count, or the wait below
    // would time out.
    broken.status = 500;
    host.SetReply("/p/broken.png", broken);

    int textures = 0, sprites = 0;
    std::vector<SimpleImageLoader::Ptr> cancelled;
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 8; ++i) {
            const std::string url = host.Url("/p/" + std::to_string(i) + ".png");
            // Adds 1 only when the decoded texture has the expected width, so a wrong image lowers
            // the total.
            SimpleImageLoader::Load(url, [&](const TexturePtr& t) { textures += t->width == 16; }, i % 2 == 0);
            SimpleImageLoader::LoadSprite(url, [&](const SpritePtr& s) { sprites += s->width == 16; }, true);
            if (auto plain = SimpleImageLoader::Load(url, [](const TexturePtr&) { ADD_FAILURE(); }, false))
                cancelled.push_back(plain);
        }
        SimpleImageLoader::Load(host.Url("/p/broken.png"), [](const TexturePtr&) { ADD_FAILURE(); }, true);
        // Cancelled before any frame runs in this round, so a callback that still arrives is a
        // failure.
        for (auto& loader : cancelled) loader->Cancel();
        cancelled.clear();
        // The frames deliver the results; waiting alone would never bring the count to 0.
        ASSERT_TRUE(Testing::WaitUntil([] { return SimpleImageLoader::ActiveLoadersCount() == 0; }, 20s,
                                       [&] { world.RunFrame(Seconds(0)); }));
    }
    // 3 rounds of 8 images give 24 of each kind.
    EXPECT_EQ(sprites, 24);
    EXPECT_EQ(textures, 24);
    EXPECT_EQ(SimpleImageLoader::LoadersCount(), 0);
}

}  // namespace
}  // namespace Corvel::Utils
