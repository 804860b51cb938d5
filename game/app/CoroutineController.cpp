/*
 * Wraps each routine in a task whose wrapper steps it on one shared host object, and finds tasks
 * again through one map from name to task. A stop marks the task Finished; the wrapper sees the
 * mark when its current wait ends and returns without another step. Queues and packs are
 * themselves routines on the host: a queue's driver starts the next task once the last wrapper has
 * ended, a pack's driver starts its tasks together and waits on their states.
 */
#include "game/app/CoroutineController.h"

#include "platform/engine/Engine.h"
#include "platform/runtime/EngineLog.h"
#include "platform/engine/Ref.h"

#include <algorithm>

using Corvel::EngineLog;
using Corvel::Routine;

namespace {
constexpr const char* kHostObjectName = "CoroutineManager";
}  // namespace

std::string_view CoroutineStateName(CoroutineState state) {
    switch (state) {
        case CoroutineState::Ready: return "Ready";
        case CoroutineState::Running: return "Running";
        case CoroutineState::Paused: return "Paused";
        case CoroutineState::Finished: return "Finished";
    }
    return "Ready";
}

// ---------------------------------------------------------------- host

void CoroutineManager::Awake() {
    // Only the first host survives scene changes; a second one removes itself.
    if (engine().FindAllOfType<CoroutineManager>().size() < 2)
        gameObject().KeepAcrossScenes();
    else
        engine().Destroy(gameObject());
}

// ---------------------------------------------------------------- task

CoroutineTask::CoroutineTask(Routine routine, std::string id, Callback callback)
    : routine_(std::move(routine)),
      id_(std::move(id)),
      routineName_(routine_.Name()),
      callback_(std::move(callback)) {}

Routine CoroutineTask::Start(std::function<void()> onComplete) { return Run(shared_from_this(), std::move(onComplete)); }

// The frame holds the task, so a task dropped by the registry still finishes cleanly.
Routine CoroutineTask::Run(std::shared_ptr<CoroutineTask> task, std::function<void()> onComplete) {
    if (task->State != CoroutineState::Ready) {
        EngineLog::Error("Unable to start coroutine in state: " + std::string(CoroutineStateName(task->State)));
        co_return;
    }
    task->State = CoroutineState::Running;
    while (task->routine_.Step()) {
        co_await task->routine_.TakeWait();
        while (task->State == CoroutineState::Paused) co_await Corvel::NextFrame();
        // Stopped meanwhile: the wrapped routine is never advanced again, and nobody is told twice.
        if (task->State == CoroutineState::Finished) co_return;
    }
    task->State = CoroutineState::Finished;
    // The id callback frees the name before onComplete runs. The other way round, a task that
    // onComplete starts under the same id would be erased from the registry by this one's Remove.
    if (task->callback_) task->callback_(task->id_);
    if (onComplete) onComplete();
}

void CoroutineTask::Stop() {
    if (State == CoroutineState::Finished) return;
    // With Remove as the callback this drops the registry's reference, so a caller that found the
    // task there holds its own shared_ptr. onComplete belongs to the normal end and is not called
    // here.
    if (callback_) callback_(id_);
    State = CoroutineState::Finished;
}

void CoroutineTask::Pause() {
    if (State == CoroutineState::Running) State = CoroutineState::Paused;
}

void CoroutineTask::Resume() {
    if (State == CoroutineState::Paused) State = CoroutineState::Running;
}

// ---------------------------------------------------------------- registry

struct CoroutineController::Registry {
    Corvel::Ref<CoroutineManager> host;
    // One namespace for four kinds of entry: tasks by id, a queue's current task by group, a
    // pack's driver by group, and pack tasks by the text form of their routine. A name used twice
    // holds the later one.
    std::map<std::string, std::shared_ptr<CoroutineTask>> coroutines;
    std::map<std::string, std::deque<Routine>> queued;
    // Per pack group, the text forms of its routines (the routines themselves run in the driver).
    std::map<std::string, std::vector<std::string>> packed;
};

CoroutineController::Registry& CoroutineController::Get() {
    // Built once: if the host object is destroyed later, the Ref reads null and no new host is
    // made, so StartCoroutine returns nullptr from then on.
    static Registry* registry = [] {
        auto* r = new Registry();  // lives for the process, like the host it points at
        auto& object = Corvel::Engine::Current().CreateObject(kHostObjectName);
        r->host = &object.AddComponent<CoroutineManager>();
        return r;
    }();
    return *registry;
}

CoroutineManager* CoroutineController::Host() { return Get().host.Get(); }

std::shared_ptr<CoroutineTask> CoroutineController::Find(const std::string& id) {
    auto& r = Get();
    auto it = r.coroutines.find(id);
    return it == r.coroutines.end() ? nullptr : it->second;
}

std::shared_ptr<CoroutineTask> CoroutineController::StartCoroutine(Routine routine, const std::string& id,
                                                                   Action onComplete) {
    auto& r = Get();
    if (!r.host) return nullptr;
    if (!routine.Valid()) {
        EngineLog::Error("Coroutine is null");
        return nullptr;
    }
    auto task = std::make_shared<CoroutineTask>(std::move(routine), id, &CoroutineController::Remove);
    if (!id.empty()) {
        // The old task is stopped before the new one is entered; otherwise its Remove would erase
        // the new entry.
        if (auto it = r.coroutines.find(id); it != r.coroutines.end()) {
            auto old = it->second;  // its callback removes the entry
            old->Stop();
        }
        // Entered before the start, since the first step runs at once and a routine that ends in
        // it must find its entry to remove.
        r.coroutines[id] = task;
    }
    r.host->StartRoutine(task->Start(std::move(onComplete)));
    return task;
}

// Queue and pack tasks carry an empty id, so their entries outlive them until replaced, removed by
// name or cleared. Find may thus return a Finished task, on which Stop does nothing.
void CoroutineController::Remove(const std::string& id) {
    if (!id.empty()) Get().coroutines.erase(id);
}

void CoroutineController::StopAllCoroutines() {
    auto& r = Get();
    if (!r.host) return;
    // Queues and packs go first, as they find their tasks through the map cleared below; the host
    // then ends what remains, including tasks without an id.
    StopQueuedGroups();
    StopWhenAllGroups();
    r.coroutines.clear();
    r.host->StopAllRoutines();
    EngineLog::Error("All coroutines are stopped");
}

// ---------------------------------------------------------------- queues

void CoroutineController::AddCoroutineToQueue(Routine routine, const std::string& group) {
    if (group.empty()) return;
    auto& r = Get();
    if (auto it = r.queued.find(group); it != r.queued.end()) {
        it->second.push_back(std::move(routine));
        return;
    }
    // Pushed before the driver starts: its first step runs at once and would end on an empty
    // queue.
    r.queued[group].push_back(std::move(routine));
    if (r.host) r.host->StartRoutine(ProcessQueuedRoutines(group));
}

Routine CoroutineController::ProcessQueuedRoutines(std::string key) {
    for (;;) {
        auto& r = Get();
        // Looked up again on each pass, since the map may have changed during the wait and an old
        // iterator could dangle.
        auto it = r.queued.find(key);
        if (it == r.queued.end() || it->second.empty()) {
            if (it != r.queued.end()) r.queued.erase(it);
            co_return;
        }
        if (!r.host) co_return;
        Routine next = std::move(it->second.front());
        it->second.pop_front();
        auto task = std::make_shared<CoroutineTask>(std::move(next), "", &CoroutineController::Remove);
        r.coroutines[key] = task;
        auto running = r.host->StartRoutine(task->Start());
        co_await running;
    }
}

void CoroutineController::StopQueuedGroup(const std::string& group) {
    auto& r = Get();
    auto it = r.queued.find(group);
    if (it == r.queued.end()) return;
    if (auto task = Find(group)) task->Stop();
    // The key stays, because the driver is still waiting and erases it when it wakes; a routine
    // added before then is run by that same driver.
    it->second.clear();
    EngineLog::Error("Queued coroutines are stopped");
}

void CoroutineController::StopQueuedGroups() {
    auto& r = Get();
    for (auto& [group, queue] : r.queued)
        if (auto task = Find(group)) task->Stop();
    r.queued.clear();
    EngineLog::Error("All queued coroutines are stopped");
}

// ---------------------------------------------------------------- packs

void CoroutineController::WhenAll(std::vector<Routine> routines, const std::string& group, GroupAction onComplete) {
    auto& r = Get();
    if (r.packed.contains(group)) return;  // a pack name is used once
    std::vector<std::string> names;
    for (auto& routine : routines) names.emplace_back(routine.Name());
    r.packed[group] = std::move(names);
    // Started without an id and entered under the group afterwards, so the driver's end does not
    // remove the entry. The pack's routines have taken their first step when this returns.
    auto driver = StartCoroutine(ProcessPackedRoutines(std::move(routines), group, std::move(onComplete)), "");
    if (driver) r.coroutines[group] = driver;
}

Routine CoroutineController::ProcessPackedRoutines(std::vector<Routine> routines, std::string group,
                                                   GroupAction onComplete) {
    std::vector<std::shared_ptr<CoroutineTask>> tasks;
    for (auto& routine : routines) {
        auto& r = Get();
        if (!r.host) co_return;
        std::string name(routine.Name());
        auto task = std::make_shared<CoroutineTask>(std::move(routine), "", &CoroutineController::Remove);
        // Two routines of one kind share this entry (the later replaces it), but both run.
        r.coroutines[name] = task;
        tasks.push_back(task);
        r.host->StartRoutine(task->Start());
    }
    // A stopped task counts as ended, so a pack whose members are stopped one by one still
    // reports, and an empty pack meets the condition too. The predicate may refer to tasks because
    // it lives in this routine's frame.
    co_await Corvel::WaitUntil([&tasks] {
        return std::all_of(tasks.begin(), tasks.end(),
                           [](auto& t) { return t->State == CoroutineState::Finished; });
    });
    if (onComplete) onComplete(group);
}

void CoroutineController::StopWhenAllGroup(const std::string& group) {
    auto& r = Get();
    auto it = r.packed.find(group);
    if (it == r.packed.end()) return;
    if (auto driver = Find(group)) driver->Stop();
    for (auto& name : it->second)
        if (auto task = Find(name)) task->Stop();
    // The group's key stays, so WhenAll goes on ignoring this name until StopWhenAllGroups clears
    // the map.
    it->second.clear();
    EngineLog::Error("Packed coroutines are stopped");
}

void CoroutineController::StopWhenAllGroups() {
    auto& r = Get();
    std::vector<std::string> groups;
    for (auto& [group, names] : r.packed) groups.push_back(group);
    for (auto& group : groups) StopWhenAllGroup(group);
    r.packed.clear();
    EngineLog::Error("All packed coroutines are stopped");
}
