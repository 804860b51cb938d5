#pragma once
// The set-up the remote-configuration tests share: a test world on a manual clock and the
// recording fake of the remote-configuration service, answering on its own worker threads after
// the delays a test scripts on that clock.
//
// The fake's workers wake when a frame moves the clock past their delay and then run on their own;
// Settle lets them finish (it runs frames of no length, so the main thread still takes every
// hand-over) before a test looks at the result.

#include "backend/record/BrivoObject.h"
#include "game/app/FirebaseHelper.h"
#include "platform/engine/World.h"
#include "platform/runtime/Dispatcher.h"
#include "platform/runtime/EngineLog.h"
#include "platform/runtime/testing/WaitUntil.h"
#include "platform/sdk/RecordingRemoteConfig.h"
#include "platform/sdk/RemoteConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace Corvel::Testing {

class RemoteConfigTest : public ::testing::Test {
public:
    using Fetch = Sdk::RecordingRemoteConfig::FetchOutcome;

protected:
    // One run of an initialisation callback.
    struct CallbackRun {
        bool fetched;
        std::thread::id thread;
    };

    RemoteConfigTest() {
        EngineLog::SetEcho(false);
        Sdk::RemoteConfig::SetShared(remote_);
    }
    ~RemoteConfigTest() override {
        // A worker may wait in a hand-over to the main thread: release it before joining.
        Dispatcher::Main().Shutdown();
        remote_->Stop();
        Sdk::RemoteConfig::SetShared(nullptr);
    }

    // A callback that records each of its runs into `runs`.
    static FirebaseHelper::Callback Recording(std::vector<CallbackRun>& runs) {
        return [&runs](bool fetched) { runs.push_back({fetched, std::this_thread::get_id()}); };
    }

    // Steps frames until `seconds` of real time have passed since the world started; after each
    // frame the fake's answers that the clock allowed are let in first.
    void AdvanceTo(double seconds) {
        for (;;) {
            const double left = seconds - world_.engine().RealtimeSinceStartup();
            if (left <= 1e-9) return;
            world_.RunFrame(Seconds(std::min(world_.FrameStep().count(), left)));
            ASSERT_TRUE(Settle([this] { return remote_->AnswersDue() == 0; }));
        }
    }

    bool Settle(const std::function<bool()>& pred) {
        return WaitUntil(pred, std::chrono::seconds(20), [this] { world_.RunFrame(Seconds(0)); });
    }

    std::string Status() const {
        auto stats = FirebaseHelper::FetchStats();
        return stats ? stats->SafeGetString("status", "") : "";
    }

    World world_;
    std::shared_ptr<Sdk::Recorder> recorder_ = std::make_shared<Sdk::Recorder>();
    std::shared_ptr<Sdk::RecordingRemoteConfig> remote_ =
        std::make_shared<Sdk::RecordingRemoteConfig>(recorder_, Clock::Default());
    const std::thread::id mainThread_ = std::this_thread::get_id();
};

}  // namespace Corvel::Testing
