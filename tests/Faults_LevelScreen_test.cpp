// The level screen past the built-in levels with its content from the local server program behind
// the spoiling proxy: a picture answering 500 or cut off brings the disconnect popup instead of
// leaving the player behind the shutter; once the host answers again, its retry button starts the
// level and the shutter goes.

#include "apps/frontend/TestScene.h"
#include "apps/game/GameServices.h"
#include "apps/game/LevelView.h"
#include "game/app/TestLogic.h"
#include "platform/engine/World.h"
#include "platform/host/MainThreadHttp.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "tests/FaultHttpProxy.h"
#include "tests/LocalServerProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace Corvel {
namespace {

using Testing::FaultHttpProxy;
using Testing::LocalServerProcess;

struct ScreenFaultCase {
    const char* name;
    FaultHttpProxy::Fault fault;
};

class FaultsLevelScreenTest : public ::testing::TestWithParam<ScreenFaultCase> {
protected:
    FaultsLevelScreenTest() {
        EngineLog::SetEcho(false);
        std::filesystem::create_directory_symlink(CORVEL_LOCAL_SERVER_CONTENT, serverData_.Path() / "content");
        world_.prefs().SetInt("tutorial", 1);
        world_.prefs().SetInt("policy", 1);
        // Past the built-in levels: the next level comes from the content host.
        world_.prefs().SetInt("currentLevel", 3);
        world_.prefs().SetInt("trueCurrentLevel", 3);
    }
    ~FaultsLevelScreenTest() override {
        TestLogic::LoaderConfig = {};
        LevelController::Services() = {};
    }

    // Frames until `condition` holds, with the host answering in real time.
    bool Until(const std::function<bool()>& condition) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > end) return false;
            front_->Step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    Popup* Shown(const std::string& templateName) {
        for (auto* p : world_.engine().FindAllOfType<Popup>(true))
            if (p->TemplateName() == templateName && p->State() == PopupState::Shown) return p;
        return nullptr;
    }
    bool Press(const std::string& name) { return TestScene::PressButton(world_.engine(), name); }
    // The level runs and the shutter has gone (its hide animation too).
    bool Playing() { return !TestScene::PopupVisible(world_.engine(), "ShutterPopup") && view_.session->InLevel(); }

    TempFolder serverData_;
    LogCapture log_;
    World world_;
    std::unique_ptr<FrontEnd> front_;
    LevelView view_;
};

TEST_P(FaultsLevelScreenTest, ASpoiledPictureShowsTheDisconnectPopupAndItsRetryStartsTheLevel) {
    LocalServerProcess server(LocalServerProcess::FreePorts(serverData_.Path()));
    ASSERT_TRUE(server.WaitStarted()) << server.Output();
    FaultHttpProxy proxy(server.Ports().http);
    proxy.Fail("/5-9c/4_0.jpg", GetParam().fault);
    // Both roots behind the proxy: no way round the spoiled file.
    const std::string root = proxy.Origin() + "/vlx/5-9c/";
    TestLogic::LoaderConfig = LoaderConfig({root, root});

    std::string error;
    front_ = TestScene::OpenHeadless(world_.engine(), 540, 960, error);
    ASSERT_NE(front_, nullptr) << error;
    GameServices::Add(world_.engine());
    world_.engine().Services().http = std::make_shared<EngineHttpGet>(world_.engine().GetDispatcher());
    view_ = LevelView::Build(world_.engine());
    ASSERT_TRUE(Press("Play"));

    ASSERT_TRUE(Until([&] { return Shown("DisconnectPopup") != nullptr; })) << "the player was left waiting";
    EXPECT_GT(proxy.RequestCount("4_0.jpg"), 0u);
    EXPECT_FALSE(view_.session->InLevel());

    proxy.ClearFaults();
    ASSERT_TRUE(Press("First"));
    ASSERT_TRUE(Until([&] { return Playing(); })) << "the retry did not start the level";
    EXPECT_EQ(Shown("DisconnectPopup"), nullptr);
    EXPECT_EQ(server.Stop(SIGTERM), 0);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultsLevelScreenTest,
                         ::testing::Values(ScreenFaultCase{"ServerError", FaultHttpProxy::Fault::ServerError},
                                           ScreenFaultCase{"Truncated", FaultHttpProxy::Fault::Truncated}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Corvel
