#pragma once
// World: the test harness. One headless Engine with a manual clock, memory preferences, a
// temporary data folder, scripted HTTP, a captured log, a scripted random source and a headless
// device; the main dispatcher is bound to the test's thread and runs on the manual clock.
//
//   Corvel::World world;
//   auto& obj = world.engine().CreateObject("Player");
//   auto& c = obj.AddComponent<MyComponent>();
//   world.Advance(3.0);                       // frames of FrameStep() until 3 s have passed
//   world.RunUntil([&] { return c.done; }, 10.0);
//
// Fakes of outside SDKs register as engine extensions (Engine::Extension<T>()).

#include "platform/engine/BuiltinFiles.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/Device.h"
#include "platform/engine/Engine.h"
#include "platform/runtime/EngineLog.h"
#include "platform/engine/MemoryPreferences.h"
#include "platform/engine/RandomSource.h"
#include "platform/engine/Resources.h"
#include "platform/engine/ScriptedHttp.h"
#include "platform/engine/TempFolder.h"
#include "platform/runtime/Clock.h"

#include <functional>
#include <memory>

namespace Corvel {

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Engine& engine() { return *engine_; }
    ManualClock& clock() { return *clock_; }
    MemoryPreferences& prefs() { return *prefs_; }
    ScriptedHttp& http() { return *http_; }
    ScriptedRandom& random() { return *random_; }
    Device& device() { return *device_; }
    Resources& resources() { return *resources_; }
    LogCapture& log() { return log_; }
    // The data folder lives in a temporary folder removed with the world; built-in files are the
    // repository's assets/.
    DataFolder& data() { return *data_; }
    const TempFolder& dataRoot() const { return dataRoot_; }
    BuiltinFiles& builtin() { return *builtin_; }

    // Length of the frames that Advance and RunUntil step (default 1/60 s).
    void SetFrameStep(Seconds step) { step_ = step > Seconds(0.001) ? step : Seconds(0.001); }
    Seconds FrameStep() const { return step_; }

    void RunFrame() { engine_->RunFrame(step_); }
    void RunFrame(Seconds dt) { engine_->RunFrame(dt); }
    void RunFrames(int count);
    // Steps frames until `duration` of real time has passed (the last frame may be shorter).
    void Advance(Seconds duration);
    void Advance(double seconds) { Advance(Seconds(seconds)); }
    // Steps frames until `condition` holds (tested before each frame) or `limit` has passed;
    // returns whether it holds.
    bool RunUntil(const std::function<bool()>& condition, Seconds limit);
    bool RunUntil(const std::function<bool()>& condition, double limitSeconds = 60.0) {
        return RunUntil(condition, Seconds(limitSeconds));
    }

private:
    LogCapture log_;
    TempFolder dataRoot_;
    std::shared_ptr<DataFolder> data_;
    std::shared_ptr<BuiltinFiles> builtin_;
    std::shared_ptr<ManualClock> clock_;
    std::shared_ptr<MemoryPreferences> prefs_;
    std::shared_ptr<ScriptedHttp> http_;
    std::shared_ptr<ScriptedRandom> random_;
    std::shared_ptr<Device> device_;
    std::shared_ptr<Resources> resources_;
    std::shared_ptr<Preferences> previousPrefs_;
    std::shared_ptr<Clock> previousClock_;
    std::unique_ptr<Engine> engine_;
    Seconds step_{1.0 / 60.0};
};

}  // namespace Corvel
