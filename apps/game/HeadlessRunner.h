#pragma once
// HeadlessRunner: plays a HeadlessScript against the game on the headless engine host.
//
// The runner steps the frames itself through the program's `step`, one frame of FRAME_SECONDS
// of game time each, paced at `speed` game seconds per real second: at 1 (the default) game time
// keeps step with the wall clock, so the level's countdown and the server's answers meet as they
// would in the window; above 1 game waits (a reconnection's 3 s, an animation) pass sooner; at 0
// frames follow one another as fast as the machine allows, each with a short pause that leaves
// the network threads their turn. A wait for something the game does not do gives up after
// `waitLimit` of real time.
//
// Run returns 0 when every step passed (or the script quit), 1 with `error` naming the line
// ("line N: ...") of the step that failed. Main thread only.

#include "apps/game/HeadlessScript.h"
#include "platform/engine/Engine.h"
#include "platform/ui/Vector2.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class HeadlessRunner {
public:
    static constexpr double FRAME_SECONDS = 1.0 / 60;
    static constexpr std::chrono::microseconds FRAME_PAUSE{1000};  // at speed 0
    static constexpr std::size_t MAX_KEPT_LOG_LINES = 200'000;

    struct Options {
        std::chrono::milliseconds waitLimit{std::chrono::seconds(120)};
        double speed = 1;  // game seconds per real second; 0: as fast as frames go
        std::chrono::microseconds framePause = FRAME_PAUSE;
    };

    // `step` runs one frame of `dt` seconds (lays the screen out, runs the engine's frame).
    HeadlessRunner(Corvel::Engine& engine, std::function<void(double dt)> step, Options options);
    HeadlessRunner(Corvel::Engine& engine, std::function<void(double dt)> step)
        : HeadlessRunner(engine, std::move(step), Options{}) {}
    ~HeadlessRunner();
    HeadlessRunner(const HeadlessRunner&) = delete;
    HeadlessRunner& operator=(const HeadlessRunner&) = delete;

    int Run(const std::vector<ScriptStep>& steps);
    const std::string& Error() const { return error_; }

    // The screen point of the centre of zone `zone` of the level on picture 1; nothing (with the
    // reason in `why`) when no level is on screen or it has no such zone.
    std::optional<Corvel::Vector2> ZoneScreenPoint(int zone, std::string& why) const;

private:
    bool RunStep(const ScriptStep& step);
    // Steps frames until `condition` holds (tested before each frame) or the wait limit passed.
    bool WaitUntil(const std::function<bool()>& condition);
    void Frame();
    bool LogSeen(const std::string& text);
    void TapAt(Corvel::Vector2 point);
    // What a failure message tells of the screen.
    std::string OnScreen() const;

    Corvel::Engine& engine_;
    std::function<void(double)> step_;
    Options options_;
    std::string error_;
    bool quit_ = false;
    std::chrono::steady_clock::time_point nextFrame_ = std::chrono::steady_clock::now();

    std::uint64_t logCallback_ = 0;
    std::mutex logMutex_;
    std::deque<std::string> logLines_;
    std::size_t logDropped_ = 0;  // lines dropped from the front of logLines_
    std::size_t logCursor_ = 0;   // absolute index of the first line a log wait looks at
};
