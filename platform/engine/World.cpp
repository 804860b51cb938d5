/*
 * Builds, steps and takes down the test harness around one Engine. The constructor creates the
 * services, installs preferences, clock, data folder and built-in files as the current ones, and
 * hands the whole set to the Engine. The destructor removes the Engine first and then puts the
 * current services back. These and the main dispatcher are shared by the process, so a World
 * affects other code that uses them while it lives.
 */
#include "platform/engine/World.h"

#include "platform/runtime/Dispatcher.h"

#include <algorithm>

namespace Corvel {

namespace {
// Slack when summing frame steps against a duration.
constexpr double kStepEpsilonSeconds = 1e-9;
}  // namespace

World::World()
    : data_(std::make_shared<DataFolder>(dataRoot_.Path())),
      builtin_(std::make_shared<BuiltinFiles>(BuiltinFiles::DefaultRoot())),
      clock_(std::make_shared<ManualClock>()),
      prefs_(std::make_shared<MemoryPreferences>()),
      random_(std::make_shared<ScriptedRandom>()),
      device_(std::make_shared<Device>()),
      resources_(std::make_shared<Resources>()) {
    auto& dispatcher = Dispatcher::Main();
    dispatcher.Restart();
    http_ = std::make_shared<ScriptedHttp>(dispatcher);
    // Saved before the setters below run; read afterwards, these would be the World's own objects.
    previousPrefs_ = Preferences::Current();
    previousClock_ = Clock::Default();
    Preferences::SetCurrent(prefs_);
    Clock::SetDefault(clock_);
    DataFolder::SetCurrent(data_);
    BuiltinFiles::SetCurrent(builtin_);

    HostServices services;
    services.clock = clock_;
    services.preferences = prefs_;
    services.resources = resources_;
    services.dataFolder = data_;
    services.builtinFiles = builtin_;
    services.http = http_;
    services.device = device_;
    services.random = random_;
    services.dispatcher = &dispatcher;
    engine_ = std::make_unique<Engine>(std::move(services));
}

World::~World() {
    // The Engine goes while the dispatcher and the services it was given are still in place.
    engine_.reset();
    auto& dispatcher = Dispatcher::Main();
    dispatcher.Shutdown();  // drops answers still queued for objects that are gone
    dispatcher.Restart();
    dispatcher.SetClock(nullptr);
    Clock::SetDefault(previousClock_);
    Preferences::SetCurrent(previousPrefs_);
    DataFolder::SetCurrent(nullptr);  // back to the defaults, made again on next use
    BuiltinFiles::SetCurrent(nullptr);
}

void World::RunFrames(int count) {
    for (int i = 0; i < count; ++i) RunFrame();
}

void World::Advance(Seconds duration) {
    double left = duration.count();
    // With step_ 0.1, a duration of 0.25 gives frames of 0.1, 0.1 and 0.05. Without the slack, a
    // rounding remainder would cost one more, almost empty frame. A duration of zero or less runs
    // none.
    while (left > kStepEpsilonSeconds) {
        const double step = std::min(step_.count(), left);
        engine_->RunFrame(Seconds(step));
        left -= step;
    }
}

bool World::RunUntil(const std::function<bool()>& condition, Seconds limit) {
    double elapsed = 0;
    for (;;) {
        if (condition()) return true;
        // Checked after the condition, so the state left by the last frame is still tested, and a
        // limit of 0 tests once without a frame.
        if (elapsed + kStepEpsilonSeconds >= limit.count()) return false;
        engine_->RunFrame(step_);
        elapsed += step_.count();
    }
}

}  // namespace Corvel
