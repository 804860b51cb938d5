// The loader scene's wait for the remote configuration, on the world's manual clock: the main
// scene is activated only once the configuration's initialisation has ended, however it ends.
#include "game/app/GameLoaderController.h"

#include "game/app/testing/RemoteConfigTestSupport.h"
#include "platform/engine/GameObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>

namespace Corvel::Testing {
namespace {

using Sdk::DependencyStatus;
using Sdk::RecordingRemoteConfig;

constexpr const char* kWaitInit = "[GameLoaderController] Waiting for remote config initialization";
constexpr const char* kWaitFetch = "[GameLoaderController] Waiting for remote config fetch";

class GameLoaderControllerTest : public RemoteConfigTest {
protected:
    GameLoaderControllerTest() {
        world_.engine().RegisterScene("Main", 1, [](Engine& e) { e.CreateObject("MainMarker"); });
        world_.engine().SceneLoaded.Add(Event<Scene&>::Make(this, this, [this](Scene& scene) {
            if (scene.Name() != "Main") return;
            activatedAt = world_.engine().RealtimeSinceStartup();
            statusAtActivation = Status();
        }));
    }

    // The remote configuration starts with the loader (as its A/B settings do), then the loader.
    GameLoaderController& StartLoader(bool configFirst = false) {
        FirebaseHelper::Init(BrivoMap{}, nullptr);
        if (configFirst) {
            EXPECT_TRUE(Settle([] { return FirebaseHelper::Initialized(); }));
        }
        auto& loader = world_.engine().CreateObject("GameLoader").AddComponent<GameLoaderController>();
        loader.sceneLoader.sceneName = "Main";
        return loader;
    }

    // Steps frames up to `seconds`; notes when the load first stood at 0.9 and when the stop
    // request was made.
    void RunTo(GameLoaderController& loader, double seconds) {
        while (world_.engine().RealtimeSinceStartup() < seconds - 1e-9) {
            AdvanceTo(std::min(seconds, world_.engine().RealtimeSinceStartup() + world_.FrameStep().count()));
            const double now = world_.engine().RealtimeSinceStartup();
            const auto& operation = loader.sceneLoader.operation;
            if (!heldAt && operation && operation->Progress() >= SceneLoad::kHeldProgress) heldAt = now;
            if (!stopAt && world_.log().Contains(kWaitFetch)) stopAt = now;
            if (!initAt && FirebaseHelper::Initialized()) initAt = now;
        }
    }

    std::optional<double> heldAt, stopAt, initAt, activatedAt;
    std::string statusAtActivation;
};

struct LoaderCase {
    const char* name;
    DependencyStatus check;
    int checkMs;
    RemoteConfigTest::Fetch fetch;
    int fetchMs;
    int loadFrames;
    double endsAt;  // when the configuration's initialisation ends, seconds
    const char* status;
    bool waitsForInit;  // the configuration was not initialised at the 0.9 point
};
// Frames stand for the scene's load: zero-length frames (the fake's hand-overs) count too, so a
// configuration that must be ready at the 0.9 point is made ready before the loader starts.
void PrintTo(const LoaderCase& c, std::ostream* os) { *os << c.name; }

using Fetch = RemoteConfigTest::Fetch;
const LoaderCase kCases[] = {
    {"ConfigReadyBeforeTheLoad", DependencyStatus::Available, 0, Fetch::Success, 0, 2, 0.0, "FETCHED - IN TIME", false},
    {"FetchEndsWithinTheWait", DependencyStatus::Available, 0, Fetch::Success, 150, 2, 0.15, "FETCHED - IN TIME", true},
    {"LongFetchIsCut", DependencyStatus::Available, 0, Fetch::Success, 5000, 2, 2.0, "CANCELLED - Fetching not finished", true},
    {"FailedFetch", DependencyStatus::Available, 0, Fetch::Failure, 1000, 2, 1.0, "FAILED", true},
    {"CheckNeverAnswers", DependencyStatus::Available, -1, Fetch::Success, 0, 2, 2.0, "CANCELLED - Fetching not started", true},
};

class LoaderWait : public GameLoaderControllerTest, public ::testing::WithParamInterface<LoaderCase> {};

TEST_P(LoaderWait, TheMainSceneStartsOnlyOnceTheConfigurationHasEnded) {
    const LoaderCase& c = GetParam();
    remote_->ScriptCheck(c.check, c.checkMs < 0 ? RecordingRemoteConfig::NEVER : std::chrono::milliseconds(c.checkMs));
    remote_->ScriptFetch(c.fetch, {}, std::chrono::milliseconds(c.fetchMs));
    world_.engine().SetSceneLoadFrames(c.loadFrames);
    auto& loader = StartLoader(!c.waitsForInit);

    if (c.endsAt > 0.02) {
        RunTo(loader, c.endsAt - 0.02);
        EXPECT_FALSE(activatedAt) << "activated at " << *activatedAt;
        EXPECT_EQ(world_.engine().Find("MainMarker"), nullptr);
    }
    RunTo(loader, c.endsAt + 0.1);
    ASSERT_TRUE(activatedAt);
    EXPECT_EQ(statusAtActivation, c.status);
    EXPECT_NE(world_.engine().Find("MainMarker"), nullptr);
    EXPECT_EQ(world_.engine().Find("GameLoader"), nullptr) << "the loader scene is left";

    ASSERT_TRUE(heldAt);
    ASSERT_TRUE(stopAt);
    EXPECT_EQ(world_.log().Contains(kWaitInit), c.waitsForInit);
    if (c.waitsForInit && c.endsAt > *heldAt + GameLoaderController::CONFIG_WAIT_SECONDS) {
        // The stop is asked for 300 ms after the 0.9 point, tested once per frame.
        EXPECT_GE(*stopAt, *heldAt + GameLoaderController::CONFIG_WAIT_SECONDS - 1e-9);
        EXPECT_LE(*stopAt, *heldAt + GameLoaderController::CONFIG_WAIT_SECONDS + 2 * world_.FrameStep().count());
    } else {
        // Asked for as soon as the configuration is initialised (or at once when it already was).
        ASSERT_TRUE(initAt);
        EXPECT_LE(*stopAt, std::max(*heldAt, *initAt) + world_.FrameStep().count() + 1e-9);
    }
    EXPECT_GE(*activatedAt, *initAt);
    const auto texts = world_.log().Texts();
    const std::vector<std::string> order = {"[GameLoaderController] Waiting for fb init",
                                            "[GameLoaderController] Waiting scenw load 90%",
                                            "[GameLoaderController] scene is loaded but not activated yet", kWaitFetch};
    auto at = texts.begin();
    for (const auto& line : order) {
        at = std::find(at, texts.end(), line);
        EXPECT_NE(at, texts.end()) << "missing or out of order: " << line;
    }
}

INSTANTIATE_TEST_SUITE_P(GameLoaderController, LoaderWait, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GameLoaderControllerTest, PausingOnTheLoaderScreenStopsGameTimeUntilTheReturn) {
    remote_->ScriptCheck(DependencyStatus::Available, RecordingRemoteConfig::NEVER);
    StartLoader();
    world_.RunFrame();
    world_.engine().SetPaused(true);
    EXPECT_EQ(world_.engine().TimeScale(), 0.0f);
    world_.engine().SetPaused(false);
    EXPECT_EQ(world_.engine().TimeScale(), 1.0f);
}

TEST_F(GameLoaderControllerTest, TheLoadingTimeIsMeasuredFromTheStartToTheHeldLoad) {
    remote_->ScriptFetch(Fetch::Success, {}, std::chrono::milliseconds(100));
    world_.engine().SetSceneLoadFrames(5);
    std::vector<std::string> calls;
    GameLoaderController::Services().StartLoadingScene = [&](const std::string& scene) {
        calls.push_back("start " + scene);
        return GameLoaderController::LoadingHandle(Sdk::LoadingHandle{7});
    };
    GameLoaderController::Services().StopLoadingScene = [&](const GameLoaderController::LoadingHandle& h) {
        calls.push_back("stop " + (h ? std::to_string(*h) : std::string("none")));
    };
    auto& loader = StartLoader();
    world_.RunFrame();
    EXPECT_EQ(calls, std::vector<std::string>{"start Main"});
    RunTo(loader, 0.5);
    EXPECT_EQ(calls, (std::vector<std::string>{"start Main", "stop 7"}));
    GameLoaderController::Services() = {};
}

}  // namespace
}  // namespace Corvel::Testing
