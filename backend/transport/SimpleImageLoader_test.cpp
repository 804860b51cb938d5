/*
 * Drives the loader end to end against a local HTTP host, with engine frames run by hand from the
 * test thread. The fixture supplies the world and the host; tests register replies, start loads,
 * and then run frames until a condition holds or for a fixed quiet time in which nothing more may
 * happen. Held replies freeze a download in flight, so that slots, joining and cancelling can be
 * checked at a known moment. The loader's caches, counts and time-out are static and outlive a
 * single test within one process. Three parameterized suites cover failures, cache rules and
 * cancelling.
 */
#include "backend/transport/SimpleImageLoader.h"

#include "platform/engine/World.h"
#include "platform/runtime/testing/WaitUntil.h"
#include "tests/peers/HttpHost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Corvel::Utils {
namespace {

using namespace std::chrono_literals;
using Corvel::Test::HttpHost;

// Every byte is 255 except the first, the red of the top left pixel, so red = 77 gives a first
// pixel of 77, 255, 255, 255. PNG is lossless, which lets a test compare that value exactly after
// decoding.
std::string PngOf(int width, int height, std::uint8_t red) {
    RgbaImage image{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4, 255)};
    image.pixels[0] = red;
    auto bytes = EncodePng(image);
    return std::string(bytes.begin(), bytes.end());
}

class ImageLoaderTest : public ::testing::Test {
protected:
    ImageLoaderTest() { EngineLog::SetEcho(false); }

    // Serves a small picture at /p/<name> and gives its URL.
    std::string Picture(const std::string& name, std::uint8_t red = 10) {
        host.SetFile("/p/" + name, PngOf(3, 2, red), "image/png");
        return host.Url("/p/" + name);
    }
    // Like Picture, but the answer is kept back until ReleaseHeld, so the download stays in flight
    // while the test looks at the counts or cancels.
    std::string Held(const std::string& name) {
        HttpHost::Reply reply;
        reply.body = PngOf(3, 2, 10);
        reply.hold = true;
        host.SetReply("/p/" + name, reply);
        return host.Url("/p/" + name);
    }
    // Runs frames until pred holds (bounded in real time: the loopback answers on its own threads).
    bool FramesUntil(const std::function<bool()>& pred) {
        // The zero time step lets routines and posted results proceed without advancing engine
        // time. After 10 seconds of real time the result is false, so callers wrap it in
        // ASSERT_TRUE.
        return Testing::WaitUntil(pred, 10s, [this] { world.RunFrame(Seconds(0)); });
    }
    // Runs frames while nothing is expected to happen, so that anything wrongly on its way arrives.
    void Quiet() { QuietFor(200ms); }
    // The predicate never holds, so this takes the whole span each time; it is the price of
    // showing that something does not happen.
    void QuietFor(std::chrono::milliseconds span) {
        Testing::WaitUntil([] { return false; }, span, [this] { world.RunFrame(Seconds(0)); });
    }
    std::size_t Downloads(const std::string& name) const { return host.RequestCount("/p/" + name); }

    World world;
    HttpHost host;
};

TEST_F(ImageLoaderTest, TwoLoadsOfOneUrlMakeOneDownloadAndBothGetTheSamePictureOwnerFirst) {
    const std::string url = Picture("a.png", 77);
    std::vector<std::pair<int, TexturePtr>> got;
    auto owner = SimpleImageLoader::Load(url, [&](const TexturePtr& t) { got.emplace_back(1, t); }, false);
    // No frame has run since the first load, so its loader is still in the active map and this one
    // joins it.
    auto joined = SimpleImageLoader::Load(url, [&](const TexturePtr& t) { got.emplace_back(2, t); }, false);
    ASSERT_TRUE(owner && joined);
    EXPECT_EQ(joined->Url(), url);
    EXPECT_TRUE(got.empty()) << "called back inside Load";

    ASSERT_TRUE(FramesUntil([&] { return got.size() == 2; }));
    EXPECT_EQ(got[0].first, 1);
    EXPECT_EQ(got[1].first, 2);
    // Compares pointers: both callbacks must get one texture object, not two equal copies.
    EXPECT_EQ(got[0].second, got[1].second);
    ASSERT_TRUE(got[0].second);
    EXPECT_EQ(got[0].second->width, 3);
    EXPECT_EQ(got[0].second->height, 2);
    EXPECT_EQ(got[0].second->pixels[0], 77);
    EXPECT_EQ(Downloads("a.png"), 1u);
    EXPECT_EQ(SimpleImageLoader::ActiveLoadersCount(), 0u);
    EXPECT_EQ(SimpleImageLoader::LoadersCount(), 0);
    EXPECT_EQ(SimpleImageLoader::CachedTexture(url), nullptr) << "cache was off";
}

// JPEG is lossy, so only the size is compared, not the colours. The decoded picture has four bytes
// per pixel all the same: 8 * 5 * 4 = 160.
TEST_F(ImageLoaderTest, AJpegPictureBecomesASpriteOfItsSize) {
    RgbaImage image{8, 5, std::vector<std::uint8_t>(8 * 5 * 4, 255)};
    auto jpeg = EncodeJpeg(image, 90);
    host.SetFile("/p/a.jpg", std::string(jpeg.begin(), jpeg.end()), "image/jpeg");
    SpritePtr sprite;
    ASSERT_TRUE(SimpleImageLoader::LoadSprite(host.Url("/p/a.jpg"), [&](const SpritePtr& s) { sprite = s; }, true));
    ASSERT_TRUE(FramesUntil([&] { return sprite != nullptr; }));
    EXPECT_EQ(sprite->width, 8);
    EXPECT_EQ(sprite->height, 5);
    ASSERT_TRUE(sprite->rgba);
    EXPECT_EQ(sprite->rgba->size(), 8u * 5u * 4u);
    EXPECT_EQ(SimpleImageLoader::CachedSprite(host.Url("/p/a.jpg")), sprite);
}

TEST_F(ImageLoaderTest, ACallbackThatThrowsIsLoggedAndTheJoinedOnesStillGetThePicture) {
    const std::string url = Picture("a.png");
    int joinedCalls = 0;
    // The returned pointers are dropped on purpose of the check: the active map keeps the owner
    // alive, and the owner's list keeps the joined loader.
    SimpleImageLoader::Load(url, [](const TexturePtr&) { throw std::runtime_error("caller broke"); }, false);
    SimpleImageLoader::Load(url, [&](const TexturePtr&) { ++joinedCalls; }, false);
    ASSERT_TRUE(FramesUntil([&] { return joinedCalls == 1; }));
    EXPECT_TRUE(world.log().Contains("caller broke"));
    // Needs no further frame: after the last callback the routine goes on to Destroy without
    // another co_await.
    EXPECT_EQ(SimpleImageLoader::ActiveLoadersCount(), 0u);
}

TEST_F(ImageLoaderTest, NeverMoreThanThreeDownloadsRunAtOnce) {
    std::vector<std::string> urls;
    for (int i = 0; i < 5; ++i) urls.push_back(Held("h" + std::to_string(i) + ".png"));
    int done = 0;
    for (auto& url : urls) SimpleImageLoader::Load(url, [&](const TexturePtr&) { ++done; }, false);

    // No frame has run yet, so the first three transfers must have started inside Load itself.
    ASSERT_TRUE(host.WaitForInFlight(3));
    QuietFor(300ms);
    EXPECT_EQ(host.Requests().size(), 3u);
    EXPECT_EQ(SimpleImageLoader::LoadersCount(), 3);
    // Waiting loaders are in the active map too, so five are active while only three hold a slot.
    EXPECT_EQ(SimpleImageLoader::ActiveLoadersCount(), 5u);

    // The last two requests arrive only after this call, so it has to let later requests for held
    // replies through as well.
    host.ReleaseHeld();
    ASSERT_TRUE(FramesUntil([&] { return done == 5; }));
    EXPECT_EQ(host.Requests().size(), 5u);
    // The peak covers the whole test, so it also shows that the last two downloads did not overlap
    // beyond the limit once slots came free.
    EXPECT_EQ(host.PeakInFlight(), SimpleImageLoader::MAX_LOADERS_COUNT);
    EXPECT_EQ(SimpleImageLoader::LoadersCount(), 0);
}

// One way for a download to fail, with the reply that provokes it.
struct Failure {
    const char* name;
    HttpHost::Reply reply;
    std::string why;  // part of the logged reason
};

// GoogleTest finds this by its name and prints the case's name instead of the raw bytes of the
// struct.
void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

HttpHost::Reply ReplyOf(int status, std::string body, std::chrono::milliseconds delay = 0ms) {
    HttpHost::Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.delay = delay;
    return reply;
}

class ImageLoaderFailure : public ImageLoaderTest, public ::testing::WithParamInterface<Failure> {};

TEST_P(ImageLoaderFailure, LogsOnceCallsNothingAndALaterLoadTriesAgain) {
    const Failure& c = GetParam();
    // Lies well below the 1500 ms delay of the Slow row, which therefore times out, while the
    // other rows answer without delay.
    SimpleImageLoader::SetDownloadTimeout(300ms);
    host.SetReply("/p/bad", c.reply);
    const std::string url = host.Url("/p/bad");
    int calls = 0;
    // Loads with cache set, so that the empty cache checked below shows that failures are not
    // stored.
    ASSERT_TRUE(SimpleImageLoader::Load(url, [&](const TexturePtr&) { ++calls; }, true));
    // Stops before the reason, which differs per row and is checked on its own.
    const std::string line = "[SimpleImageLoader] Error loading image: " + url + " - ";
    ASSERT_TRUE(FramesUntil([&] { return world.log().Contains(line); }));
    // The first line has been seen; these extra frames would bring out a second one, or a late
    // callback.
    QuietFor(200ms);
    EXPECT_EQ(world.log().Count(line), 1u);
    EXPECT_TRUE(world.log().Contains(c.why)) << world.log().All();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(SimpleImageLoader::CachedTexture(url), nullptr);
    EXPECT_EQ(SimpleImageLoader::ActiveLoadersCount(), 0u);
    EXPECT_EQ(SimpleImageLoader::LoadersCount(), 0);

    // The same address now serves a good picture. Two requests in total show that the failure was
    // not remembered and that the second load did not join a dead loader.
    host.SetFile("/p/bad", PngOf(3, 2, 1), "image/png");
    ASSERT_TRUE(SimpleImageLoader::Load(url, [&](const TexturePtr&) { ++calls; }, true));
    ASSERT_TRUE(FramesUntil([&] { return calls == 1; }));
    EXPECT_EQ(host.RequestCount("/p/bad"), 2u);
}

// The reasons come from three places: ErrorText for the status rows, the HTTP client for the
// time-out and the body cap, and the decoder for the rest. The size rows go just past the limit:
// 4097 against 4096 pixels, and 8388609 bytes against 8 << 20 = 8388608.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageLoaderFailure,
    ::testing::Values(Failure{"NotFound", ReplyOf(404, "missing"), "HTTP 404 NotFound"},
                      Failure{"ServerError", ReplyOf(500, "boom"), "HTTP 500"},
                      Failure{"Slow", ReplyOf(200, PngOf(3, 2, 1), 1500ms), "timed out"},
                      Failure{"NotAPicture", ReplyOf(200, "<html>hello</html>"), "not a JPEG or PNG"},
                      Failure{"TooWide", ReplyOf(200, PngOf(4097, 1, 1)), "larger than 4096 x 4096"},
                      Failure{"TooTall", ReplyOf(200, PngOf(1, 4097, 1)), "larger than 4096 x 4096"},
                      Failure{"TooManyBytes", ReplyOf(200, std::string((std::size_t{8} << 20) + 1, 'x')), "body larger than 8388608 bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageLoaderTest, OnlyAbsoluteHttpAddressesAreLoaded) {
    int calls = 0;
    auto count = [&](const TexturePtr&) { ++calls; };
    // Spaces, tabs and line ends are all blank, and the empty string is too; these return before
    // any log line is written.
    for (const std::string url : {"", "   ", "\t\n"}) EXPECT_EQ(SimpleImageLoader::Load(url, count, true), nullptr);
    EXPECT_EQ(world.log().Count("[SimpleImageLoader]"), 0u) << "a blank address is no error";

    // The real port is used so that an address accepted by mistake would reach the host and show
    // up in its requests.
    const std::string port = std::to_string(host.Port());
    for (const std::string& url : std::vector<std::string>{"p/a.png", "/p/a.png", "file:///etc/passwd",
                                                           "ftp://127.0.0.1:" + port + "/p/a.png", "javascript:alert(1)",
                                                           "http://127.0.0.1:" + port + "/p/a b\n.png"}) {
        EXPECT_EQ(SimpleImageLoader::Load(url, count, true), nullptr) << url;
        // With no sprite cached, LoadSprite goes through Load and so meets the same refusal.
        EXPECT_EQ(SimpleImageLoader::LoadSprite(url, [&](const SpritePtr&) { ++calls; }, false), nullptr) << url;
        EXPECT_TRUE(world.log().Contains("Refused image address (not an absolute http or https URL): " + url)) << url;
    }
    Quiet();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(host.Requests().empty());
    EXPECT_EQ(SimpleImageLoader::ActiveLoadersCount(), 0u);
}

// ---- cache rules

enum class Kind { Texture, Sprite };

struct Call {
    Kind kind;
    bool cache;
};

struct CacheRule {
    const char* name;
    Call first, second;
    // Requests made by both calls together: 1 when the second was served from a cache, 2 when it
    // downloaded again.
    std::size_t downloads;
    bool secondAtOnce;   // served inside the call, which returns none
    bool sameSprite;     // both sprites are one object (sprite rows only)
};

void PrintTo(const CacheRule& c, std::ostream* os) { *os << c.name; }

class ImageLoaderCacheRule : public ImageLoaderTest, public ::testing::WithParamInterface<CacheRule> {
protected:
    // What one call delivered. The pixel address identifies the texture for both kinds, because a
    // sprite's rgba points at the vector inside its texture. It is a raw pointer, compared only in
    // rows with one download, where the cache keeps that texture alive.
    struct Got {
        bool called = false;
        const std::vector<std::uint8_t>* pixels = nullptr;
        SpritePtr sprite;
    };
    // The callbacks hold got by reference, so it must outlive them; the test waits for each call
    // before it returns.
    SimpleImageLoader::Ptr Run(const Call& call, const std::string& url, Got& got) {
        if (call.kind == Kind::Texture)
            return SimpleImageLoader::Load(
                url,
                [&got](const TexturePtr& t) {
                    got.called = true;
                    got.pixels = &t->pixels;
                },
                call.cache);
        return SimpleImageLoader::LoadSprite(
            url,
            [&got](const SpritePtr& s) {
                got.called = true;
                got.sprite = s;
                got.pixels = s->rgba.get();
            },
            call.cache);
    }
};

TEST_P(ImageLoaderCacheRule, Holds) {
    const CacheRule& c = GetParam();
    const std::string url = Picture("c.png");
    Got first, second;
    EXPECT_TRUE(Run(c.first, url, first)) << "nothing cached yet";
    ASSERT_TRUE(FramesUntil([&] { return first.called; }));

    auto loader = Run(c.second, url, second);
    // Checked before another frame runs, so called can be true here only if the callback ran
    // inside the call.
    EXPECT_EQ(second.called, c.secondAtOnce);
    EXPECT_EQ(loader == nullptr, c.secondAtOnce);
    ASSERT_TRUE(FramesUntil([&] { return second.called; }));
    Quiet();
    EXPECT_EQ(Downloads("c.png"), c.downloads);
    if (c.downloads == 1) {
        EXPECT_EQ(first.pixels, second.pixels) << "one texture";
    }
    if (first.sprite) {
        EXPECT_EQ(first.sprite->width, 3);
        EXPECT_EQ(first.sprite->height, 2);
        EXPECT_EQ(first.sprite->pivot, SimpleImageLoader::SPRITE_PIVOT);
    }
    if (first.sprite && second.sprite) {
        EXPECT_EQ(first.sprite == second.sprite, c.sameSprite);
    }
}

// In the last row, for example, the sprite cache misses but Load finds the texture, so the sprite
// is made inside the call: one download, served at once. In the third row cache is false for the
// second call, so Load skips the lookup and downloads again.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageLoaderCacheRule,
    ::testing::Values(
        CacheRule{"CachedTextureIsHandedOverAtOnce", {Kind::Texture, true}, {Kind::Texture, true}, 1, true, false},
        CacheRule{"UncachedTextureIsDownloadedAgain", {Kind::Texture, false}, {Kind::Texture, true}, 2, false, false},
        CacheRule{"UncachedLoadIgnoresTheCache", {Kind::Texture, true}, {Kind::Texture, false}, 2, false, false},
        CacheRule{"SpriteAlwaysCachesItsTexture", {Kind::Sprite, false}, {Kind::Texture, true}, 1, true, false},
        CacheRule{"UncachedSpriteIsMadeAnewFromTheCachedTexture", {Kind::Sprite, false}, {Kind::Sprite, false}, 1,
                  true, false},
        CacheRule{"CachedSpriteIsTheSameObject", {Kind::Sprite, true}, {Kind::Sprite, true}, 1, true, true},
        CacheRule{"CachedTextureServesASprite", {Kind::Texture, true}, {Kind::Sprite, true}, 1, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- cancelling

TEST_F(ImageLoaderTest, CancellingAWaitingLoaderKeepsTheLimitOfThree) {
    std::vector<std::string> urls;
    for (int i = 0; i < 5; ++i) urls.push_back(Held("w" + std::to_string(i) + ".png"));
    int done = 0;
    // These three take all the slots, so the load of w3 below can only wait.
    for (int i = 0; i < 3; ++i) SimpleImageLoader::Load(urls[i], [&](const TexturePtr&) { ++done; }, false);
    ASSERT_TRUE(host.WaitForInFlight(3));
    auto waiting = SimpleImageLoader::Load(urls[3], [&](const TexturePtr&) { ADD_FAILURE() << "cancelled"; }, false);
    ASSERT_TRUE(waiting);
    // Lets the waiting routine test for a slot once more and find none before it is cancelled.
    world.RunFrame(Seconds(0));
    waiting->Cancel();
    // The second call must change nothing, since released_ is already set.
    waiting->Cancel();
    EXPECT_EQ(SimpleImageLoader::LoadersCount(), 3) << "a waiting loader holds no slot";
    EXPECT_EQ(SimpleImageLoader::ActiveLoadersCount(), 3u);

    SimpleImageLoader::Load(urls[4], [&](const TexturePtr&) { ++done; }, false);
    QuietFor(300ms);
    // Had the cancelled loader given back a slot it never took, the count would be 2 and this load
    // would have started a fourth download.
    EXPECT_EQ(host.Requests().size(), 3u) << "the fifth still waits for a slot";

    host.ReleaseHeld();
    // Four, not five: w0, w1 and w2 plus w4, which gets its slot once one of them ends.
    ASSERT_TRUE(FramesUntil([&] { return done == 4; }));
    Quiet();
    EXPECT_EQ(Downloads("w3.png"), 0u);
    EXPECT_EQ(host.PeakInFlight(), 3);
    EXPECT_EQ(SimpleImageLoader::LoadersCount(), 0);
    EXPECT_EQ(SimpleImageLoader::ActiveLoadersCount(), 0u);
}

enum class Cancelled { Owner, Joined };

// One cancelling situation: who is cancelled, whether the owner caches, and what must remain of
// the download.
struct CancelCase {
    const char* name;
    bool ownerCache;
    bool withJoined;
    Cancelled which;
    bool downloadCompletes;  // the transfer runs to its end and a later joiner shares it
    bool cached;
};

void PrintTo(const CancelCase& c, std::ostream* os) { *os << c.name; }

class ImageLoaderCancel : public ImageLoaderTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(ImageLoaderCancel, DropsOnlyTheCancelledCallback) {
    const CancelCase& c = GetParam();
    const std::string url = Held("x.png");
    int ownerCalls = 0, joinedCalls = 0;
    auto owner = SimpleImageLoader::Load(url, [&](const TexturePtr&) { ++ownerCalls; }, c.ownerCache);
    SimpleImageLoader::Ptr joined;
    if (c.withJoined) joined = SimpleImageLoader::Load(url, [&](const TexturePtr&) { ++joinedCalls; }, false);
    ASSERT_TRUE(host.WaitForInFlight(1));

    (c.which == Cancelled::Owner ? owner : joined)->Cancel();
    // No frame runs between Cancel and these checks: the slot and the map entry are given back
    // inside the call.
    EXPECT_EQ(SimpleImageLoader::LoadersCount(), c.downloadCompletes ? 1 : 0);
    EXPECT_EQ(SimpleImageLoader::ActiveLoadersCount(), c.downloadCompletes ? 1u : 0u);

    // A load made now joins the running download, or starts a new one after a stopped one.
    int laterCalls = 0;
    SimpleImageLoader::Load(url, [&](const TexturePtr&) { ++laterCalls; }, false);
    host.ReleaseHeld();
    ASSERT_TRUE(FramesUntil([&] { return laterCalls == 1; }));
    Quiet();
    EXPECT_EQ(ownerCalls, c.which == Cancelled::Owner ? 0 : 1);
    EXPECT_EQ(joinedCalls, c.withJoined && c.which != Cancelled::Joined ? 1 : 0);
    // A stopped download had already reached the host, so it counts as well: with the later load's
    // own request that makes 2.
    EXPECT_EQ(Downloads("x.png"), c.downloadCompletes ? 1u : 2u);
    EXPECT_EQ(SimpleImageLoader::CachedTexture(url) != nullptr, c.cached);
    EXPECT_EQ(SimpleImageLoader::LoadersCount(), 0);
    EXPECT_EQ(SimpleImageLoader::ActiveLoadersCount(), 0u);
}

// Each row takes another way through StopIfUnwanted: the first returns because the owner caches,
// the second destroys the loader, the third returns because of the joined loader, and the fourth
// because the owner still has its callback. Only the first owner caches, so only there is the
// texture kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImageLoaderCancel,
    ::testing::Values(CancelCase{"CachingOwnerStillFillsTheCache", true, false, Cancelled::Owner, true, true},
                      CancelCase{"PlainOwnerAloneStopsItsDownload", false, false, Cancelled::Owner, false, false},
                      CancelCase{"PlainOwnerKeepsDownloadingForItsJoiner", false, true, Cancelled::Owner, true, false},
                      CancelCase{"JoinedLoaderOnlyLeavesTheList", false, true, Cancelled::Joined, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ImageLoaderTest, APlainOwnerStopsOnceItsLastJoinerCancelsToo) {
    const std::string url = Held("y.png");
    auto owner = SimpleImageLoader::Load(url, [](const TexturePtr&) { ADD_FAILURE(); }, false);
    auto joined = SimpleImageLoader::Load(url, [](const TexturePtr&) { ADD_FAILURE(); }, false);
    ASSERT_TRUE(host.WaitForInFlight(1));
    // The joined loader is still in the owner's list, so the download keeps its slot.
    owner->Cancel();
    EXPECT_EQ(SimpleImageLoader::LoadersCount(), 1);
    // Leaving the list makes the owner test itself again; with no callback and nobody waiting, it
    // now stops.
    joined->Cancel();
    EXPECT_EQ(SimpleImageLoader::LoadersCount(), 0);
    EXPECT_EQ(SimpleImageLoader::ActiveLoadersCount(), 0u);
    // Lets any late answer through, so that a callback wrongly kept would run and fail the test.
    host.ReleaseHeld();
    Quiet();
}

}  // namespace
}  // namespace Corvel::Utils
