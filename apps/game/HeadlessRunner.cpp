/*
 * Carries out a list of parsed steps in order, driving the game one frame at a time through the
 * caller's step function. Run hands each step to RunStep, which either acts at once or polls a
 * condition through WaitUntil, and WaitUntil in turn advances the game with Frame. Zone taps go
 * through ZoneScreenPoint to get a screen position and then TapAt, which feeds touch input and the
 * controls under the point. A log callback fills a bounded buffer under a mutex, and LogSeen reads
 * it with a cursor that only moves forward. The first failing step stores its message in error_
 * and ends the run.
 */
#include "apps/game/HeadlessRunner.h"

#include "game/level/DifferenceChecker.h"
#include "game/level/LevelController.h"
#include "platform/runtime/EngineLog.h"
#include "platform/ui/Button.h"
#include "platform/ui/Popup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/TouchInput.h"
#include "platform/ui/UiRaycaster.h"

#include <algorithm>
#include <thread>

using Corvel::Engine;
using Corvel::Vector2;

namespace {

// A point inside the polygon near its middle: the centroid of its vertices when that is inside,
// else the middle of the first inside span of the horizontal line through the bounding box's middle.
std::optional<Vector2> InsidePoint(const std::vector<PointModel>& polygon) {
    // Fewer than three vertices enclose no area, and this early return also keeps front() and the
    // divisions by size() below off an empty polygon.
    if (polygon.size() < 3) return std::nullopt;
    double sx = 0, sy = 0;
    int minY = polygon.front().y, maxY = polygon.front().y;
    for (const auto& p : polygon) {
        sx += p.x;
        sy += p.y;
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    const Vector2 centroid{static_cast<float>(sx / polygon.size()), static_cast<float>(sy / polygon.size())};
    if (DifferenceChecker::IsPointInsidePolygon(centroid, polygon)) return centroid;
    // Vertex coordinates are whole numbers, so the middle is whole or a half, and the extra 0.25
    // keeps the line off each vertex: y from 10 to 15 gives 12.75, from 10 to 20 gives 15.25. A
    // flat polygon gets a line beside it, hence no crossings and no point.
    const float y = (static_cast<float>(minY) + static_cast<float>(maxY)) / 2 + 0.25f;
    std::vector<float> crossings;
    // Starting from the last vertex makes the closing edge, last to first, part of the walk.
    PointModel prev = polygon.back();
    for (const auto& v : polygon) {
        const float vy = static_cast<float>(v.y), py = static_cast<float>(prev.y);
        // An edge counts when its ends lie on different sides of the line. A horizontal edge
        // therefore never gets here, which keeps py - vy below from being zero.
        if ((y < vy) != (y < py)) {
            crossings.push_back(static_cast<float>(v.x) + (static_cast<float>(prev.x) - static_cast<float>(v.x)) * (y - vy) / (py - vy));
        }
        prev = v;
    }
    // Edges come in outline order, not left to right. After sorting, the first two crossings bound
    // the leftmost inside span, and its middle is the candidate point.
    std::sort(crossings.begin(), crossings.end());
    if (crossings.size() < 2) return std::nullopt;
    const Vector2 point{(crossings[0] + crossings[1]) / 2, y};
    if (!DifferenceChecker::IsPointInsidePolygon(point, polygon)) return std::nullopt;
    return point;
}

// The nearest object at or above `o` with a button or a toggle: what a finger's press works.
Corvel::GameObject* ControlAt(Corvel::GameObject* o) {
    for (; o; o = o->Parent())
        if (o->GetComponent<Corvel::Button>() || o->GetComponent<Corvel::Toggle>()) return o;
    return nullptr;
}

// A node counts as within itself, and a null node is within nothing, so the result of FrontHit can
// be passed without a check.
bool Within(const Corvel::GameObject* node, const Corvel::GameObject* ancestor) {
    for (; node; node = node->Parent())
        if (node == ancestor) return true;
    return false;
}

bool InPopup(const Corvel::GameObject* node) {
    for (; node; node = node->Parent())
        if (node->GetComponent<Corvel::Popup>()) return true;
    return false;
}

// Gives the first object of the ray-cast's list, or null when nothing lies under the point.
Corvel::GameObject* FrontHit(Engine& engine, Vector2 point) {
    const auto hits = Corvel::UiRaycaster::RaycastAll(engine, point);
    return hits.empty() ? nullptr : hits.front().object;
}

template <class T>
std::vector<T*> Active(Engine& engine) {
    return engine.FindAllOfType<T>(false);
}

}  // namespace

HeadlessRunner::HeadlessRunner(Engine& engine, std::function<void(double)> step, Options options)
    : engine_(engine), step_(std::move(step)), options_(options) {
    // The callback captures this, so the runner must stay at its address and unregister before it
    // dies. The mutex guards the lines and the drop count, which LogSeen reads under the same
    // lock. Lines logged before construction are not seen by log waits.
    logCallback_ = Corvel::EngineLog::AddCallback([this](Corvel::LogLevel, const std::string& text) {
        std::lock_guard lock(logMutex_);
        logLines_.push_back(text);
        if (logLines_.size() > MAX_KEPT_LOG_LINES) {
            // Counting dropped lines keeps absolute indexes valid: the line with absolute index n
            // sits at n - logDropped_ in the deque, however many lines have gone from the front.
            logLines_.pop_front();
            ++logDropped_;
        }
    });
}

// Unregistering happens in the destructor's body, while the mutex and the deque that the callback
// uses still exist.
HeadlessRunner::~HeadlessRunner() { Corvel::EngineLog::RemoveCallback(logCallback_); }

void HeadlessRunner::Frame() {
    step_(FRAME_SECONDS);
    if (options_.speed <= 0) {
        if (options_.framePause.count() > 0) std::this_thread::sleep_for(options_.framePause);
        return;
    }
    // A frame late against the pace starts the pace again rather than running frames back to back.
    const auto now = std::chrono::steady_clock::now();
    // Lateness up to 100 ms is kept and made up by frames that skip the sleep; anything beyond is
    // forgotten. At speed 1 a frame adds about 16.7 ms, so after a 500 ms stall the target lies
    // about 83 ms in the past and the next few frames run without sleeping.
    nextFrame_ = std::max(nextFrame_, now - std::chrono::milliseconds(100)) +
                 std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                     std::chrono::duration<double>(FRAME_SECONDS / options_.speed));
    if (nextFrame_ > now) std::this_thread::sleep_until(nextFrame_);
}

// The condition is tested before the clock, so it is tried at least once even with a limit of 0,
// and one that comes true in the last frame still counts. The limit is real time, whatever the
// game's speed. A quitting engine ends the wait as a failure.
bool HeadlessRunner::WaitUntil(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + options_.waitLimit;
    while (!condition()) {
        if (engine_.IsQuitting() || std::chrono::steady_clock::now() > end) return false;
        Frame();
    }
    return true;
}

bool HeadlessRunner::LogSeen(const std::string& text) {
    std::lock_guard lock(logMutex_);
    // The cursor may point at lines already dropped. With 5 dropped and the cursor at 3, the
    // search starts at absolute index 5, which is deque index 0.
    const std::size_t first = std::max(logCursor_, logDropped_);
    for (std::size_t i = first - logDropped_; i < logLines_.size(); ++i) {
        if (logLines_[i].find(text) != std::string::npos) {
            // The cursor stops just after the match, so later lines stay available to the next log
            // wait, while the matched line and those before it are used up. With 5 dropped and a
            // match at deque index 2 it becomes 8.
            logCursor_ = logDropped_ + i + 1;
            return true;
        }
    }
    // Without a match the lines looked at are passed for good, so polling each frame searches new
    // lines only. A later wait for another text will not find them either.
    logCursor_ = logDropped_ + logLines_.size();
    return false;
}

std::optional<Vector2> HeadlessRunner::ZoneScreenPoint(int zone, std::string& why) const {
    auto* checker = engine_.FindFirstOfType<DifferenceChecker>();
    if (!checker || !checker->levelData) {
        why = "no level is on screen";
        return std::nullopt;
    }
    auto& shapes = checker->levelData->shapes;
    if (zone < 0 || static_cast<std::size_t>(zone) >= shapes.size()) {
        why = "the level has " + std::to_string(shapes.size()) + " zones, no zone " + std::to_string(zone);
        return std::nullopt;
    }
    auto* rect = checker->tutorialTarget[0].Get();
    if (!rect) {
        why = "the level has no picture 1";
        return std::nullopt;
    }
    const auto inside = InsidePoint(shapes[static_cast<std::size_t>(zone)].points);
    if (!inside) {
        why = "zone " + std::to_string(zone) + " has no inside point";
        return std::nullopt;
    }
    // The hit test's path backwards: picture space -> the picture's unpanned, unzoomed units ->
    // the rectangle's local point -> the screen.
    const Vector2 center{DifferenceChecker::PICTURE_CENTER_X, DifferenceChecker::PICTURE_CENTER_Y};
    // Without a camera these defaults make the mapping below leave the point unchanged.
    float k = 1;
    Vector2 cameraPos = center;
    if (auto* cam = checker->cam1.Get()) {
        const Corvel::Vector3 p = cam->gameObject().transform().localPosition;
        // The camera's shift from its start position is in world units, so it is scaled to picture
        // units before it moves the centre of the view.
        cameraPos = center + (Vector2{p.x, p.y} - checker->cam1StartPos) * DifferenceChecker::PICTURE_UNITS_PER_WORLD_UNIT;
        // k is the share of the unzoomed view that the camera shows: below 1 when zoomed in, 1
        // when not zoomed.
        k = cam->orthographicSize / DifferenceChecker::UNZOOMED_SIZE;
    }
    if (k == 0) {
        why = "the picture's camera has no size";
        return std::nullopt;
    }
    // Zooming in spreads points away from the view's centre: with k at 0.5, a point 40 units from
    // cameraPos lands 80 units from the picture's centre.
    const Vector2 input = (*inside - cameraPos) / k + center;
    // Picture units are measured from the rectangle's corner and local points from its middle,
    // hence the half size taken off.
    const Vector2 local = input - rect->size / 2;
    const Vector2 scale = rect->WorldScale();
    const Corvel::Vector3 origin = rect->gameObject().WorldPosition();
    // At a world scale of 0.6, a point 200 units left of a picture centred at x 270 comes out at
    // 270 - 120 = 150.
    return Vector2{origin.x + local.x * scale.x, origin.y + local.y * scale.y};
}

void HeadlessRunner::TapAt(Vector2 point) {
    // As the window's mouse does it: the finger goes down and up at once (a tap for the tap
    // gestures), and a button or toggle under it is pressed.
    auto& touches = Corvel::TouchInput::Of(engine_);
    // The control is picked before the finger goes down, because the touch itself may change what
    // lies at the point.
    Corvel::GameObject* control = ControlAt(FrontHit(engine_, point));
    touches.BeginTouch(0, point);
    auto* button = control ? control->GetComponent<Corvel::Button>() : nullptr;
    if (button) button->PointerDown();
    touches.EndTouch(0);
    // The click needs the same control to be still in front once the finger is up. If the tap
    // brought something over it, or nothing is hit any more, the control gets no click or toggle
    // press.
    if (!control || !Within(FrontHit(engine_, point), control)) return;
    if (button) button->Click();
    if (auto* toggle = control->GetComponent<Corvel::Toggle>()) toggle->Press();
}

std::string HeadlessRunner::OnScreen() const {
    std::string popups;
    for (auto* popup : engine_.FindAllOfType<Corvel::Popup>())
        if (popup->IsVisible()) popups += (popups.empty() ? "" : ", ") + popup->gameObject().Name();
    return "open popups: " + (popups.empty() ? std::string("none") : popups);
}

bool HeadlessRunner::RunStep(const ScriptStep& step) {
    using Kind = ScriptStep::Kind;
    // Records the message with the step's line, its source text and the popups open at this
    // moment, and returns false so that a case can end with "return fail(...)".
    auto fail = [&](const std::string& message) {
        error_ = "line " + std::to_string(step.line) + ": " + message + " (" + step.source + "; " + OnScreen() + ")";
        return false;
    };
    // Whole seconds by integer division: 120000 ms reads "120 s" and 1500 ms reads "1 s".
    const std::string waited = "gave up after " + std::to_string(options_.waitLimit.count() / 1000) + " s";
    switch (step.kind) {
    case Kind::WaitObject:
        if (!WaitUntil([&] { return engine_.Find(step.name) != nullptr; })) return fail("no object \"" + step.name + "\": " + waited);
        return true;
    case Kind::WaitPopup:
        if (!WaitUntil([&] {
                for (auto* popup : Active<Corvel::Popup>(engine_))
                    if (popup->IsVisible() && (popup->TemplateName() == step.name || popup->gameObject().Name() == step.name))
                        return true;
                return false;
            }))
            return fail("no popup \"" + step.name + "\": " + waited);
        return true;
    case Kind::WaitLabel:
        // The whole visible text must be equal, whereas a log wait is content with a part of the
        // line.
        if (!WaitUntil([&] {
                for (auto* text : Active<Corvel::Text>(engine_))
                    if (text->IsActiveAndEnabled() && text->VisibleText() == step.text) return true;
                return false;
            }))
            return fail("no label \"" + step.text + "\": " + waited);
        return true;
    case Kind::WaitLog:
        if (!WaitUntil([&] { return LogSeen(step.text); })) return fail("no log line with \"" + step.text + "\": " + waited);
        return true;
    case Kind::Press: {
        Corvel::Button* pressable = nullptr;
        const bool found = WaitUntil([&] {
            for (auto* button : Active<Corvel::Button>(engine_))
                if (button->gameObject().Name() == step.name && button->IsActiveAndEnabled() && button->IsInteractable()) {
                    pressable = button;
                    return true;
                }
            return false;
        });
        if (!found) return fail("no button \"" + step.name + "\" to press: " + waited);
        // WaitUntil returns as soon as its condition holds, with no frame in between, so the
        // button found is still active and interactable here. Whether something covers it is not
        // checked, unlike in a zone tap.
        pressable->Press();
        Frame();
        return true;
    }
    case Kind::TapDiff: {
        // Once the level takes taps: it runs, no hint or completion holds the hit test, and
        // nothing (a shutter, a popup) lies over the zone's point.
        DifferenceChecker* checker = nullptr;
        std::optional<Vector2> point;
        // Holds the latest obstacle, both for the progress log and for the failure message if the
        // wait runs out.
        std::string why = "no level in play";
        std::string told;
        const bool playing = WaitUntil([&] {
            if (why != told) {
                // Each reason once, so that a long wait shows what held it.
                Corvel::EngineLog::Log("[HeadlessRunner] line " + std::to_string(step.line) + " waits: " + why);
                told = why;
            }
            checker = engine_.FindFirstOfType<DifferenceChecker>();
            auto* level = engine_.FindFirstOfType<LevelController>();
            if (!checker || !checker->levelData || !level || !level->InLevel()) {
                why = "no level in play";
                return false;
            }
            const auto& shapes = checker->levelData->shapes;
            // The bounds test keeps a zone number past the end from indexing shapes;
            // ZoneScreenPoint then reports it. A hinted zone may be tapped even while the hit test
            // is locked.
            const bool hinted = step.count < static_cast<int>(shapes.size()) && shapes[static_cast<std::size_t>(step.count)].hinted;
            if (checker->isLocked && !hinted) {
                why = "the level's hit test is held (a hint or the level's end)";
                return false;
            }
            point = ZoneScreenPoint(step.count, why);
            // A missing point ends the wait at once, since more frames would not add a zone. The
            // step then fails below with the reason ZoneScreenPoint gave, such as "the level has 5
            // zones, no zone 9".
            if (!point) return true;
            // The picture itself, or a control of the level's own over it (the tutorial's
            // pointer at the zone), not a popup's.
            auto* hit = FrontHit(engine_, *point);
            const auto* picture = checker->tutorialTarget[0].Get();
            if (picture && Within(hit, &picture->gameObject())) return true;
            if (auto* control = ControlAt(hit); control && control->GetComponent<Corvel::Button>() && !InPopup(control))
                return true;
            why = "picture 1 is covered at the zone (the front hit: " + (hit ? hit->Name() : std::string("none")) + ")";
            return false;
        });
        if (!playing) return fail(why + ": " + waited);
        if (!point) return fail(why);
        const auto levelData = checker->levelData;  // held: the tap may end the level
        const auto& shape = levelData->shapes[static_cast<std::size_t>(step.count)];
        const bool foundBefore = shape.hasFinded;
        TapAt(*point);
        // A zone found earlier passes whatever the tap did. For a new one the mark is read before
        // the next frame, so the hit test has to set it during TapAt.
        if (!foundBefore && !shape.hasFinded) return fail("the tap at the zone's centre found nothing");
        Frame();
        return true;
    }
    case Kind::Tap:
        TapAt({static_cast<float>(step.x), static_cast<float>(step.y)});
        Frame();
        return true;
    case Kind::Frames:
        // A quit in the middle ends the loop without failing this step; Run reports it if another
        // step follows.
        for (int i = 0; i < step.count && !engine_.IsQuitting(); ++i) Frame();
        return true;
    case Kind::Seconds: {
        const double end = engine_.Time() + step.x;
        // Game time stands still while the time scale is 0: the wait limit counts only while it does.
        auto stalledSince = std::chrono::steady_clock::now();
        double last = engine_.Time();
        // The tolerance absorbs rounding in summed frame times: 2.5 s is 150 frames of 1/60 s, and
        // a sum a hair short of the end must not cost one more frame. While game time moves, the
        // wait may outlast the wait limit.
        while (engine_.Time() < end - 1e-9) {
            if (engine_.IsQuitting()) return fail("the game quit during the wait");
            if (engine_.Time() != last) {
                last = engine_.Time();
                stalledSince = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - stalledSince > options_.waitLimit &&
                       engine_.TimeScale() == 0) {
                return fail("game time stands still: " + waited);
            }
            Frame();
        }
        return true;
    }
    case Kind::ExpectLabel: {
        // Looks once, without waiting, so a script must wait for the label beforehand if it may
        // appear late.
        auto* object = engine_.Find(step.name);
        auto* text = object ? object->GetComponent<Corvel::Text>() : nullptr;
        if (!text) return fail("no label object \"" + step.name + "\"");
        if (text->VisibleText() != step.text)
            return fail("label \"" + step.name + "\" shows \"" + text->VisibleText() + "\", not \"" + step.text + "\"");
        return true;
    }
    case Kind::Quit:
        quit_ = true;
        return true;
    }
    return fail("unknown step");
}

int HeadlessRunner::Run(const std::vector<ScriptStep>& steps) {
    for (const auto& step : steps) {
        // Checked before each step, so a game that quits during the last step still lets the run
        // return 0.
        if (engine_.IsQuitting()) {
            error_ = "line " + std::to_string(step.line) + ": the game quit before this step";
            return 1;
        }
        if (!RunStep(step)) return 1;
        if (quit_) break;
    }
    return 0;
}
