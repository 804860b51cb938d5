#pragma once
// CoroutineController: a static registry of routines, all run by one persistent host object
// (CoroutineManager). Routines are started under a name (a new start under a used name stops the
// old routine, which never resumes), in per-group queues (one after another) or in packs (side by
// side, with a callback once all have ended); everything can be stopped at once.
//
// Main thread only. Every stop takes effect at the stopped routine's next resume: a wait it is in
// runs out first, and the routine is never advanced again. Failures are logged at error level.

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class CoroutineState : std::int32_t { Ready = 0, Running = 1, Paused = 2, Finished = 3 };

std::string_view CoroutineStateName(CoroutineState state);

// The host on which every routine of the registry runs; keeps its object across scene changes.
class CoroutineManager : public Corvel::Component {
protected:
    void Awake() override;
};

// One wrapped routine.
class CoroutineTask : public std::enable_shared_from_this<CoroutineTask> {
public:
    using Callback = std::function<void(const std::string&)>;

    CoroutineTask(Corvel::Routine routine, std::string id, Callback callback);

    // The wrapper routine to hand to the host (the task must be held by a shared_ptr). It
    // advances the wrapped routine one step per resume, re-yielding its waits; when the wrapped
    // routine ends it sets Finished, calls the callback with the id and then onComplete. Only a
    // Ready task can start; the wrapper of any other logs the state and ends.
    Corvel::Routine Start(std::function<void()> onComplete = {});

    // Calls the callback and becomes Finished (nothing when already Finished).
    void Stop();
    void Pause();
    void Resume();

    CoroutineState State = CoroutineState::Ready;

    const std::string& Id() const { return id_; }
    // The wrapped routine's text form (the signature of the coroutine that made it).
    const std::string& RoutineName() const { return routineName_; }

private:
    static Corvel::Routine Run(std::shared_ptr<CoroutineTask> task, std::function<void()> onComplete);
    Corvel::Routine routine_;
    std::string id_;
    std::string routineName_;
    Callback callback_;
};

class CoroutineController {
public:
    using Action = std::function<void()>;
    using GroupAction = std::function<void(const std::string&)>;

    // Runs the routine on the host (its first step at once). With a non-empty id the task is
    // registered under it, stopping the task that was there. Nullptr when the host is gone or
    // the routine is missing ("Coroutine is null").
    static std::shared_ptr<CoroutineTask> StartCoroutine(Corvel::Routine routine, const std::string& id = "",
                                                         Action onComplete = {});
    static void StopAllCoroutines();
    static void Remove(const std::string& id);

    static void WhenAll(std::vector<Corvel::Routine> routines, const std::string& group, GroupAction onComplete);
    static void StopWhenAllGroup(const std::string& group);
    static void StopWhenAllGroups();

    static void AddCoroutineToQueue(Corvel::Routine routine, const std::string& group);
    static void StopQueuedGroup(const std::string& group);
    static void StopQueuedGroups();

    // The drivers of a queue and of a pack.
    static Corvel::Routine ProcessQueuedRoutines(std::string key);
    static Corvel::Routine ProcessPackedRoutines(std::vector<Corvel::Routine> routines, std::string group,
                                                 GroupAction onComplete);

    // The host component (nullptr once its object is gone) and the task registered under a name.
    static CoroutineManager* Host();
    static std::shared_ptr<CoroutineTask> Find(const std::string& id);

private:
    struct Registry;
    static Registry& Get();
};
