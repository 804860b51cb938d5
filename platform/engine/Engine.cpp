/*
 * Steps a game world one frame at a time on a single thread: the clocks move first, then timers,
 * queued tasks, component callbacks, routines, animators and scene loads run against the new time.
 * Component, timer and animator callbacks go through Guard, so one that throws is logged and the
 * frame goes on. Since callbacks may create or destroy things in mid-pass, the passes walk copies
 * of the lists and check liveness. Destroyed objects and components move to holding lists and are
 * freed at the end of the frame, which keeps raw pointers in those copies valid until then.
 */
#include "platform/engine/Engine.h"

#include "platform/engine/BuiltinFiles.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/Device.h"
#include "platform/runtime/EngineLog.h"
#include "platform/engine/Numeric.h"
#include "platform/engine/RandomSource.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Preferences.h"
#include "platform/runtime/Dispatcher.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace Corvel {

namespace {
// Set by the newest engine; a destructor clears it only if it still points at that engine, so
// destroying an older engine leaves a newer one current.
Engine* g_current = nullptr;
// Slack for comparing summed frame times with deadlines (1/60 s steps do not add up exactly).
constexpr double kTimeEpsilonSeconds = 1e-9;
// Teardown rounds: objects created by OnDestroy handlers are destroyed in the next round.
constexpr int kTeardownRounds = 8;
constexpr const char* kResourceFolder = "Resources/";
// Tried in this order. The empty entry comes first, so a name that already carries its extension
// matches as given; "logo" is tried as "Resources/logo", then "Resources/logo.txt", and so on.
constexpr const char* kResourceExtensions[] = {"", ".txt", ".json", ".bytes", ".png", ".jpg"};

// Call this only from inside a catch block: the bare throw rethrows the exception being handled,
// and with none it would end the program. The `where` text is used only for exceptions not derived
// from std::exception.
void LogException(std::string_view where) {
    try {
        throw;
    } catch (const std::exception& e) {
        EngineLog::Exception(e.what());
    } catch (...) {
        EngineLog::Exception(std::string("Unknown exception in ") + std::string(where));
    }
}
}  // namespace

// The caller is not told that f failed, so lifecycle flags are set before the guarded call; a
// callback that throws is not retried.
template <class F>
void Engine::Guard(F&& f) {
    try {
        f();
    } catch (...) {
        LogException("engine callback");
    }
}

// Fills only the empty service slots, so whatever the caller supplied is kept.
Engine::Engine(HostServices services) : services_(std::move(services)) {
    if (!services_.clock) services_.clock = Clock::Default();
    if (!services_.preferences) services_.preferences = Preferences::Current();
    if (!services_.resources) services_.resources = std::make_shared<Resources>();
    if (!services_.device) services_.device = std::make_shared<Device>();
    if (!services_.random) services_.random = std::make_shared<SeededRandom>();
    if (!services_.dispatcher) services_.dispatcher = &Dispatcher::Main();
    if (!services_.dataFolder) services_.dataFolder = DataFolder::Current();
    if (!services_.builtinFiles) services_.builtinFiles = BuiltinFiles::Current();
    // A fallback set by the caller stays. builtinFiles must be filled by this point, because the
    // lambda copies that pointer.
    if (!services_.resources->HasFallback()) {
        // Named resources not registered by hand are built-in files under "Resources/", found
        // with or without a file extension.
        services_.resources->SetFallback([files = services_.builtinFiles](const std::string& name)
                                             -> std::optional<std::vector<std::uint8_t>> {
            for (const char* ext : kResourceExtensions)
                if (auto bytes = files->Read(std::string(kResourceFolder) + name + ext)) return bytes;
            return std::nullopt;
        });
    }
    // Null unless the clock is a ManualClock; MoveClocks uses this to tell whether the engine has
    // to move the clock itself.
    manualClock_ = std::dynamic_pointer_cast<ManualClock>(services_.clock);
    services_.dispatcher->BindToCurrentThread();
    services_.dispatcher->SetClock(services_.clock);

    // These two scenes stay outside scenes_, so lookups by name or index do not return them. The
    // first is active until a registered scene is activated; the second stays loaded, and its
    // objects survive scene changes.
    startScene_.reset(new Scene("", -1, {}));
    startScene_->loaded_ = true;
    keptScene_.reset(new Scene("DontDestroyOnLoad", -1, {}));
    keptScene_->loaded_ = true;
    activeScene_ = startScene_.get();
    g_current = this;
}

Engine::~Engine() {
    // From here StartRoutine returns an empty handle, so OnDestroy handlers cannot start new
    // routines.
    tearingDown_ = true;
    for (auto& s : routines_) FinishRoutine(*s);
    routines_.clear();
    for (int round = 0; round < kTeardownRounds && !objects_.empty(); ++round) {
        // Roots are collected first because DestroyNow erases from objects_. The second liveness
        // check skips a root that an earlier root's handler has already destroyed.
        std::vector<GameObject*> roots;
        for (auto& o : objects_)
            if (o->IsAlive() && !o->parent_) roots.push_back(o.get());
        for (auto* o : roots)
            if (o->IsAlive()) DestroyNow(*o);
        FreeDestroyed();
    }
    for (auto& s : routines_) FinishRoutine(*s);
    routines_.clear();
    objects_.clear();
    // Animators and extensions are released before g_current is cleared, so while this engine is
    // the current one their destructors can still reach it.
    animators_.clear();
    extensions_.clear();
    if (g_current == this) g_current = nullptr;
}

Engine& Engine::Current() {
    if (!g_current) {
        std::fprintf(stderr, "Engine::Current() called with no engine\n");
        std::abort();
    }
    return *g_current;
}

Engine* Engine::CurrentOrNull() { return g_current; }

// ---------------------------------------------------------------- the frame

void Engine::RunFrame(Seconds dt) {
    // After Quit() a frame does nothing at all: clocks, timers and the frame count stay put.
    if (quitting_) return;
    double d = dt.count();
    if (!std::isfinite(d) || d < 0) {
        EngineLog::Error("Frame time must be a finite, non-negative number of seconds");
        // A bad frame time counts as zero, so the rest of the frame still runs.
        d = 0;
    }
    // Must come before the routines run: WaitMet compares this number with the frame in which a
    // wait began.
    ++frame_;
    MoveClocks(d);
    unscaledDeltaTime_ = d;
    // With dt 0.02 and a time scale of 0.5, game time moves by 0.01 while real time moves by 0.02.
    deltaTime_ = d * timeScale_;
    time_ += deltaTime_;

    // Timers and queued tasks come before StartPending, so an enabled component they attach to an
    // active object gets Start and its first Update in this same frame.
    RunTimers();
    services_.dispatcher->Pump();
    StartPending();
    // A component attached during this pass is not in the copy, and the started_ test also keeps
    // it out of LateUpdate until its Start has run next frame.
    for (auto* c : std::vector<Component*>(components_))
        if (c->IsAlive() && c->started_ && c->IsActiveAndEnabled()) Guard([c] { c->Update(); });
    RunRoutines();
    RunAnimators();
    for (auto* c : std::vector<Component*>(components_))
        if (c->IsAlive() && c->started_ && c->IsActiveAndEnabled()) Guard([c] { c->LateUpdate(); });
    // Runs before FreeDestroyed, so the objects of a scene being left are freed in the same frame.
    ProcessSceneLoads();
    FreeDestroyed();
}

void Engine::MoveClocks(double seconds) {
    realtime_ += seconds;
    // With any other clock only realtime_ moves, and UtcNow() reports whatever that clock says.
    if (!manualClock_) return;
    // The clock moves in whole milliseconds; rounding the running total keeps it from drifting.
    clockSeconds_ += seconds;
    // Frames of 1/60 s give running totals of 17, 33 and 50 ms, so the clock advances by 17, 16
    // and 17.
    const auto target = RoundSaturated<std::int64_t>(clockSeconds_ * 1000.0);
    // A very short frame may move the clock by nothing, but its time is kept in clockSeconds_: two
    // frames of 0.4 ms advance it by 0, then 1.
    if (target > clockMs_) {
        manualClock_->Advance(std::chrono::milliseconds(target - clockMs_));
        clockMs_ = target;
    }
}

void Engine::StartPending() {
    for (auto* c : std::vector<Component*>(components_)) {
        // Disabled components and those on inactive objects stay pending and are looked at again
        // each frame.
        if (!c->IsAlive() || c->started_ || !c->IsActiveAndEnabled()) continue;
        c->started_ = true;
        Guard([c] { c->Start(); });
    }
}

void Engine::RunAnimators() {
    // Taken once, so all animators of a frame see the same times. The copied shared pointers keep
    // an animator alive even if it removes itself while running.
    const FrameTime t = CurrentFrameTime();
    for (auto& a : std::vector<std::shared_ptr<FrameAnimator>>(animators_)) Guard([&] { a->Animate(t); });
}

FrameTime Engine::CurrentFrameTime() const {
    return FrameTime{deltaTime_, unscaledDeltaTime_, time_, realtime_, frame_};
}

// ---------------------------------------------------------------- time

void Engine::SetTimeScale(float scale) {
    // Written as a negated comparison so that NaN, which compares false with everything, is
    // refused too. The old scale stays in force.
    if (!(scale >= 0.0f) || !std::isfinite(scale)) {
        EngineLog::Error("Time scale must be a finite number of 0 or more");
        return;
    }
    timeScale_ = scale;
}

std::chrono::system_clock::time_point Engine::UtcNow() const { return services_.clock->UtcNow(); }

Engine::TimerId Engine::After(Seconds delay, std::function<void()> fn) {
    const TimerId id = nextTimerId_++;
    // A negative, infinite or NaN delay becomes 0, which means the next timer step, not an
    // immediate call. Deadlines use real time, so a time scale of 0 does not hold them back.
    const double d = std::isfinite(delay.count()) ? std::max(0.0, delay.count()) : 0.0;
    timers_.push_back({id, realtime_ + d, std::move(fn)});
    return id;
}

bool Engine::CancelTimer(TimerId id) {
    auto it = std::find_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; });
    // Also the result for a timer that has run or has already been picked into the batch RunTimers
    // is working through.
    if (it == timers_.end()) return false;
    timers_.erase(it);
    return true;
}

void Engine::RunTimers() {
    // Due timers leave timers_ before any of them runs, because a callback may call After or
    // CancelTimer and change that vector. A timer added by a callback waits for the next frame.
    std::vector<Timer> due;
    for (auto it = timers_.begin(); it != timers_.end();) {
        if (it->due <= realtime_ + kTimeEpsilonSeconds) {
            due.push_back(std::move(*it));
            it = timers_.erase(it);
        } else {
            ++it;
        }
    }
    // Timers run by deadline, not by order of registration: with delays of 0.05 and 0.02 both due
    // in one 0.1 s frame, the 0.02 one goes first. Equal deadlines keep their registration order.
    std::stable_sort(due.begin(), due.end(), [](const Timer& a, const Timer& b) { return a.due < b.due; });
    for (auto& t : due) Guard([&] { t.fn(); });
}

// ---------------------------------------------------------------- objects

Scene* Engine::SceneForNewObject() const { return activeScene_; }

GameObject& Engine::CreateObject(std::string name, GameObject* parent) {
    auto* o = new GameObject(*this, std::move(name), SceneForNewObject());
    // The engine owns the object; the returned reference stays usable until the end of the frame
    // in which it is destroyed. Appending here is what gives Objects() and Find() their creation
    // order.
    objects_.emplace_back(o);
    if (parent) o->SetParent(parent);
    return *o;
}

std::vector<GameObject*> Engine::Objects() const {
    std::vector<GameObject*> out;
    for (auto& o : objects_)
        if (o->IsAlive()) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Engine::SearchableObjects(bool includeInactive) const {
    std::vector<GameObject*> out;
    for (auto& ptr : objects_) {
        GameObject* o = ptr.get();
        if (!o->IsAlive() || !o->scene_->loaded_) continue;
        // An object counts as hidden when it or the root of its hierarchy carries the flag.
        if (o->hidden_ || o->Root()->hidden_) continue;
        if (!includeInactive && !o->ActiveInHierarchy()) continue;
        out.push_back(o);
    }
    return out;
}

GameObject* Engine::Find(std::string_view name) const {
    for (auto* o : SearchableObjects(false))
        if (o->Name() == name) return o;
    return nullptr;
}

void Engine::OnComponentAttached(Component& c) {
    components_.push_back(&c);
    // On an inactive object Awake is put off until Activate finds the component with awake_ still
    // false.
    if (c.object_->ActiveInHierarchy()) AwakeComponent(c);
}

void Engine::AwakeComponent(Component& c) {
    c.awake_ = true;
    Guard([&] { c.Awake(); });
    // Checked afresh because Awake may have destroyed or disabled the component, deactivated its
    // object, or already caused OnEnable to be sent.
    if (c.IsAlive() && c.enabled_ && !c.onEnableCalled_ && c.object_->ActiveInHierarchy()) {
        c.onEnableCalled_ = true;
        Guard([&] { c.OnEnable(); });
    }
}

void Engine::EnableComponent(Component& c) {
    if (!c.awake_ || c.onEnableCalled_ || !c.object_->ActiveInHierarchy()) return;
    c.onEnableCalled_ = true;
    Guard([&] { c.OnEnable(); });
}

void Engine::DisableComponent(Component& c) {
    // Pairs each OnDisable with an earlier OnEnable, so calling this again, as the destroy paths
    // may, sends nothing.
    if (!c.onEnableCalled_) return;
    c.onEnableCalled_ = false;
    Guard([&] { c.OnDisable(); });
}

namespace {
// Objects of a subtree in hierarchy order; with activeOnly, inactive subtrees are left out
// (the root itself is always included).
std::vector<GameObject*> Subtree(GameObject& root, bool activeOnly) {
    // Parents come before their children. The result is a snapshot, so callers can run handlers
    // that change the hierarchy while they walk it.
    std::vector<GameObject*> out;
    struct Walk {
        static void Run(GameObject& o, bool activeOnly, bool isRoot, std::vector<GameObject*>& out) {
            if (!isRoot && activeOnly && !o.ActiveSelf()) return;
            out.push_back(&o);
            for (auto* child : std::vector<GameObject*>(o.Children())) Run(*child, activeOnly, false, out);
        }
    };
    Walk::Run(root, activeOnly, true, out);
    return out;
}
}  // namespace

void Engine::Activate(GameObject& root) {
    for (auto* o : Subtree(root, true)) {
        for (auto* c : o->Components()) {
            // Tested for each component, since a handler run just before may have deactivated the
            // object or destroyed the component.
            if (!c->IsAlive() || !o->ActiveInHierarchy()) continue;
            if (!c->awake_)
                AwakeComponent(*c);
            else
                EnableComponent(*c);
        }
    }
}

void Engine::Deactivate(GameObject& root) {
    // Subtrees that were already inactive are left out, as they hold nothing to disable.
    for (auto* o : Subtree(root, true)) {
        for (auto* c : o->Components()) {
            // Routines are ended, not suspended; activating the object again does not resume them.
            StopRoutines(*c);
            DisableComponent(*c);
        }
    }
}

void Engine::Destroy(GameObject& object) {
    // DestroyNow marks the whole subtree first, so a handler that destroys an object already on
    // its way out has no effect.
    if (!object.IsAlive() || object.destroying_) return;
    DestroyNow(object);
}

void Engine::Destroy(Component& c) {
    if (!c.IsAlive() || c.destroying_) return;
    c.destroying_ = true;
    StopRoutines(c);
    DisableComponent(c);
    // A component that was never awake gets no OnDestroy.
    if (c.awake_) Guard([&] { c.OnDestroy(); });
    c.EndLife();
    auto& list = c.object_->components_;
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        // Ownership moves to the holding list instead of being dropped, because components_ and
        // copies of it still point here until FreeDestroyed runs.
        destroyedComponents_.push_back(std::move(*it));
        list.erase(it);
    }
}

void Engine::DestroyNow(GameObject& root) {
    const auto all = Subtree(root, false);
    for (auto* o : all) o->destroying_ = true;
    // OnDisable reaches the whole active subtree before the first OnDestroy is sent.
    if (root.ActiveInHierarchy()) {
        for (auto* o : Subtree(root, true))
            for (auto* c : o->Components()) DisableComponent(*c);
    }
    for (auto* o : all) {
        for (auto* c : o->Components()) {
            StopRoutines(*c);
            // The destroying_ test prevents a second OnDestroy when this object is destroyed from
            // a handler of a component that is itself being destroyed.
            if (c->awake_ && !c->destroying_) {
                c->destroying_ = true;
                Guard([c] { c->OnDestroy(); });
            }
            c->EndLife();
        }
    }
    // Unlinked only after the handlers, so they can still see the parent. Only the root needs
    // this, since its descendants leave together with it.
    if (root.parent_) {
        auto& siblings = root.parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), &root), siblings.end());
        root.parent_ = nullptr;
    }
    for (auto* o : all) {
        // Components added by an OnDestroy handler die with their object.
        for (auto& c : o->components_) c->EndLife();
        o->EndLife();
        auto it = std::find_if(objects_.begin(), objects_.end(), [o](auto& p) { return p.get() == o; });
        if (it != objects_.end()) {
            destroyedObjects_.push_back(std::move(*it));
            objects_.erase(it);
        }
    }
}

void Engine::FreeDestroyed() {
    PurgeRoutines();
    // Dead pointers must go before the memory does, because IsAlive reads the component.
    std::erase_if(components_, [](Component* c) { return !c->IsAlive(); });
    // Destructors may destroy more; keep going until nothing is left.
    while (!destroyedComponents_.empty() || !destroyedObjects_.empty()) {
        // Moved to locals so that destructors can add to the member lists while these are being
        // cleared. Components go first, while the objects they were removed from still exist.
        auto components = std::move(destroyedComponents_);
        auto objects = std::move(destroyedObjects_);
        destroyedComponents_.clear();
        destroyedObjects_.clear();
        components.clear();
        objects.clear();
        // Components destroyed by those destructors must leave components_ before the next round
        // frees them.
        std::erase_if(components_, [](Component* c) { return !c->IsAlive(); });
    }
}

// ---------------------------------------------------------------- routines

RoutineHandle Engine::StartRoutine(Component& owner, Routine routine) {
    if (!routine.Valid()) {
        EngineLog::Error("Cannot start a routine that does not exist");
        return {};
    }
    if (tearingDown_) return {};
    if (!owner.IsAlive() || !owner.object_->ActiveInHierarchy()) {
        EngineLog::Error("Coroutine couldn't be started because the game object '" + owner.object_->Name() +
                         "' is inactive!");
        return {};
    }
    auto s = std::make_shared<RoutineState>();
    s->id = nextRoutineId_++;
    s->owner = &owner;
    s->name = std::string(routine.Name());
    s->routine = std::move(routine);
    // Listed before its first step, so that StopRoutines called from the routine's own body finds
    // it.
    routines_.push_back(s);
    // The body runs to its first wait before this call returns, so the handle may already refer to
    // a finished routine.
    StepRoutine(s);
    return RoutineHandle(s);
}

void Engine::StopRoutine(const RoutineHandle& handle) { handle.Stop(); }

void Engine::StopRoutines(const Component& owner) {
    for (auto& s : std::vector<std::shared_ptr<RoutineState>>(routines_))
        if (s->owner == &owner) FinishRoutine(*s);
}

std::size_t Engine::RunningRoutineCount() const {
    // Finished routines can remain in the list until the next purge, so its size would count too
    // many.
    return static_cast<std::size_t>(
        std::count_if(routines_.begin(), routines_.end(), [](auto& s) { return !s->finished; }));
}

void Engine::StepRoutine(const std::shared_ptr<RoutineState>& s) {
    s->executing = true;
    bool waiting = false;
    try {
        waiting = s->routine.Step();
    } catch (...) {
        LogException("routine " + s->name);
    }
    s->executing = false;
    // `waiting` is still false when Step threw, so a failed routine ends like one that ran to its
    // end. A stop requested during the step is carried out here, once the body is no longer
    // executing.
    if (!waiting || s->stopRequested) {
        s->stopRequested = false;
        FinishRoutine(*s);
        return;
    }
    s->wait = std::make_unique<Wait>(s->routine.TakeWait());
    BeginWait(*s);
}

void Engine::BeginWait(RoutineState& s) {
    Wait& w = *s.wait;
    s.waitFrame = frame_;
    s.waitingOn.reset();
    switch (w.kind_) {
        // Deadlines count from the current clock: a 0.5 s wait begun at game time 2.0 ends at 2.5.
        // A scaled wait makes no progress while the time scale is 0.
        case Wait::Kind::ScaledSeconds: s.deadline = time_ + w.seconds_; break;
        case Wait::Kind::RealSeconds: s.deadline = realtime_ + w.seconds_; break;
        case Wait::Kind::RoutineEnd: s.waitingOn = w.other_; break;
        case Wait::Kind::SubRoutine:
            // The sub-routine runs on the same owner, to its first wait, right now.
            if (w.sub_ && s.owner) s.waitingOn = StartRoutine(*s.owner, std::move(*w.sub_)).State();
            break;
        default: break;
    }
}

bool Engine::WaitMet(RoutineState& s) const {
    // A wait lasts at least until the next frame, even one of zero seconds or on a sub-routine
    // that finished at once: begun in frame 7, it is first tested in frame 8.
    if (!s.wait || s.waitFrame >= frame_) return false;
    const Wait& w = *s.wait;
    switch (w.kind_) {
        case Wait::Kind::NextFrame: return true;
        case Wait::Kind::ScaledSeconds: return time_ + kTimeEpsilonSeconds >= s.deadline;
        case Wait::Kind::RealSeconds: return realtime_ + kTimeEpsilonSeconds >= s.deadline;
        // An empty condition counts as met.
        case Wait::Kind::Until: return !w.condition_ || w.condition_();
        case Wait::Kind::RoutineEnd:
        case Wait::Kind::SubRoutine: return !s.waitingOn || s.waitingOn->finished;
    }
    return true;
}

void Engine::RunRoutines() {
    // Routines started during this pass are not in the copy. A sub-routine comes after its parent
    // in the list, so if it ends in frame 10, the parent, already tested, goes on in frame 11.
    for (auto& s : std::vector<std::shared_ptr<RoutineState>>(routines_)) {
        if (s->finished) continue;
        if (!s->owner || !s->owner->IsAlive() || !s->owner->object_->ActiveInHierarchy()) {
            FinishRoutine(*s);
            continue;
        }
        bool met = false;
        try {
            met = WaitMet(*s);
        } catch (...) {
            // A failing condition fails its routine.
            LogException("routine " + s->name);
            FinishRoutine(*s);
            continue;
        }
        if (met) StepRoutine(s);
    }
    PurgeRoutines();
}

void Engine::PurgeRoutines() {
    // Drops only the list's reference; a handle or another routine waiting on this one keeps the
    // state alive and can still read `finished`.
    std::erase_if(routines_, [](auto& s) { return s->finished; });
}

// ---------------------------------------------------------------- scenes

void Engine::RegisterScene(std::string name, int buildIndex, SceneBuilder builder) {
    if (Scene* existing = FindScene(name)) {
        // Updated in place so that pointers held by activeScene_ or a queued load stay valid.
        // Objects already built are not touched.
        existing->buildIndex_ = buildIndex;
        existing->builder_ = std::move(builder);
        return;
    }
    scenes_.emplace_back(new Scene(std::move(name), buildIndex, std::move(builder)));
}

Scene* Engine::FindScene(const std::string& name) const {
    for (auto& s : scenes_)
        if (s->name_ == name) return s.get();
    return nullptr;
}

std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(const std::string& name) {
    Scene* scene = FindScene(name);
    if (!scene) {
        EngineLog::Error("Scene '" + name + "' couldn't be loaded because it has not been registered");
        return nullptr;
    }
    auto load = std::shared_ptr<SceneLoad>(new SceneLoad(scene));
    // Only queues the load; the work happens at the end of later frames or of the current one, in
    // ProcessSceneLoads.
    loads_.push_back(load);
    return load;
}

std::shared_ptr<SceneLoad> Engine::LoadSceneAsync(int buildIndex) {
    for (auto& s : scenes_)
        if (s->buildIndex_ == buildIndex) return LoadSceneAsync(s->name_);
    EngineLog::Error("Scene with build index " + std::to_string(buildIndex) +
                     " couldn't be loaded because it has not been registered");
    return nullptr;
}

void Engine::SetSceneLoadFrames(int frames) { sceneLoadFrames_ = std::max(1, frames); }

void Engine::ProcessSceneLoads() {
    if (loads_.empty()) return;
    // Loads are handled one at a time, in request order. One whose activation is held back also
    // holds up those behind it.
    auto load = loads_.front();
    if (load->framesLoaded_ < sceneLoadFrames_) {
        ++load->framesLoaded_;
        // With 2 load frames progress reads 0.45, then 0.9; if activation is allowed, the scene is
        // activated in that second frame.
        load->progress_ = load->framesLoaded_ >= sceneLoadFrames_
                              ? SceneLoad::kHeldProgress
                              : SceneLoad::kHeldProgress * static_cast<float>(load->framesLoaded_) /
                                    static_cast<float>(sceneLoadFrames_);
    }
    if (load->framesLoaded_ < sceneLoadFrames_ || !load->allowActivation_) return;
    // Out of the queue before user code runs; the local `load` keeps it alive.
    loads_.erase(loads_.begin());
    ActivateScene(*load->scene_);
    // Set before Completed is raised, so its handlers see a finished load.
    load->progress_ = 1.0f;
    load->done_ = true;
    Guard([&] { load->Completed.Raise(); });
}

void Engine::ActivateScene(Scene& scene) {
    // Only roots are collected, since DestroyNow takes their children along. Kept and hidden
    // objects stay.
    std::vector<GameObject*> leaving;
    for (auto& o : objects_)
        if (o->IsAlive() && !o->parent_ && o->scene_ != keptScene_.get() && !o->hidden_) leaving.push_back(o.get());
    for (auto* o : leaving)
        if (o->IsAlive()) DestroyNow(*o);
    startScene_->loaded_ = false;
    for (auto& s : scenes_) s->loaded_ = false;
    scene.loaded_ = true;
    // Switched before the builder runs, because new objects are placed in the active scene.
    activeScene_ = &scene;
    if (scene.builder_) Guard([&] { scene.builder_(*this); });
    // Handlers run after the builder; components it added to active objects have had Awake, but
    // Start waits for the next frame.
    SceneLoaded.RaiseEach([](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (...) {
            LogException("scene-loaded handler");
        }
    }, scene);
}

// ---------------------------------------------------------------- application

template <class F>
void Engine::ForEachAwakeComponent(F&& f) {
    // enabled_ is not tested, so disabled components on active objects are notified as well.
    for (auto* c : std::vector<Component*>(components_))
        if (c->IsAlive() && c->awake_ && c->object_->ActiveInHierarchy()) Guard([&] { f(*c); });
}

namespace {
template <class... A>
void RaiseLogged(const Event<A...>& e, A... args) {
    e.RaiseEach([](std::exception_ptr p) {
        try {
            // Rethrown so that it becomes the current exception, which LogException relies on.
            std::rethrow_exception(p);
        } catch (...) {
            LogException("application event handler");
        }
    }, args...);
}
}  // namespace

void Engine::SetPaused(bool paused) {
    // Stored first, so callbacks that ask IsPaused() get the new value. Setting the same value
    // again notifies again.
    paused_ = paused;
    ForEachAwakeComponent([paused](Component& c) { c.OnApplicationPause(paused); });
    RaiseLogged(ApplicationPaused, paused);
}

void Engine::SetFocused(bool focused) {
    focused_ = focused;
    ForEachAwakeComponent([focused](Component& c) { c.OnApplicationFocus(focused); });
    RaiseLogged(ApplicationFocused, focused);
}

void Engine::Background(Seconds duration) {
    SetFocused(false);
    SetPaused(true);
    const double d = std::isfinite(duration.count()) ? std::max(0.0, duration.count()) : 0.0;
    // Real time moves but game time does not, and no timers run here: after 60 s in the
    // background, a 30 s timer fires in the next RunFrame.
    MoveClocks(d);
    SetPaused(false);
    SetFocused(true);
}

void Engine::Quit() {
    if (quitting_) return;
    // Set before the callbacks, so a handler that calls Quit() again returns at once. A frame
    // already under way still runs its remaining steps.
    quitting_ = true;
    ForEachAwakeComponent([](Component& c) { c.OnApplicationQuit(); });
    RaiseLogged(Quitting);
}

// ---------------------------------------------------------------- animators

void Engine::AddAnimator(std::shared_ptr<FrameAnimator> animator) {
    if (animator) animators_.push_back(std::move(animator));
}

void Engine::RemoveAnimator(const FrameAnimator* animator) {
    std::erase_if(animators_, [animator](auto& a) { return a.get() == animator; });
}

}  // namespace Corvel
