/*
 * Loads the game tables on a worker thread and reports the end of each load through the
 * main-thread dispatcher. The general pass and the logic table have separate loaders, but a logic
 * load requested during a pass waits until that pass has ended. A restart during a pass works the
 * same way: the running pass is cancelled, and its end starts the next one.
 */
#include "backend/api/BrivoTables.h"

#include "backend/record/DebugLogger.h"
#include "platform/runtime/WorkerPool.h"

#include <exception>
#include <string>

#include <utility>

namespace Corvel::Brivo {

// RunLoader calls weak_from_this, so the object must be owned by a shared_ptr; the Private tag
// steers construction through here.
std::shared_ptr<BrivoTables> BrivoTables::Create(Dispatcher& mainThread, TableSources sources) {
    return std::make_shared<BrivoTables>(Private{}, mainThread, std::move(sources));
}

BrivoTables::BrivoTables(Private, Dispatcher& mainThread, TableSources sources)
    : ChampTour(std::make_shared<ChampTourTable>()),
      Logic(std::make_shared<LogicTable>()),
      _mainThread(&mainThread),
      _loader(std::make_shared<TablesLoader>(sources)),
      _logicLoader(std::make_shared<TablesLoader>(std::move(sources))) {}

BrivoTables::~BrivoTables() {
    // Reset, not only StopLoading: with the queue emptied, a pass about to start its fallback
    // round finds nothing to load.
    _loader->Reset();
    _logicLoader->Reset();
}

// _loading stays true across a cancelled pass and its successor, while _passRunning covers one
// pass. Several restarts during one pass therefore lead to a single new pass.
void BrivoTables::Load(bool restart) {
    if (_loading && !restart) return;
    _loading = true;
    if (_passRunning) {
        // The running pass is cancelled; the new one starts when it has ended (OnPassEnded).
        _loader->Reset();
        _restartWaiting = true;
        return;
    }
    StartPass();
}

void BrivoTables::StartPass() {
    _passRunning = true;
    _loader->Reset();
    _loader->Add<BrivoTableChampTourItem, BrivoTableChampTourItemsWrapper>(ChampTour, CHAMP_TOUR_TABLE_NAME);
    RunLoader(_loader, [](BrivoTables& self) { self.OnPassEnded(); });
}

void BrivoTables::LoadLogic(std::function<void()> loaded) {
    if (_logicLoading) return;
    if (Logic->Loaded()) {
        if (loaded) loaded();
        return;
    }
    if (_passRunning) {
        _logicWaiting = std::move(loaded);
        return;
    }
    _logicLoading = true;
    _logicLoader->Reset();
    _logicLoader->Add<BrivoTableLogicItem, BrivoTableLogicItemsWrapper>(Logic, LOGIC_TABLE_NAME);
    RunLoader(_logicLoader, [loaded = std::move(loaded)](BrivoTables& self) {
        // Cleared before the callback runs, so the callback may call LoadLogic again. If the table
        // did not load, the callback is not called.
        self._logicLoading = false;
        if (self.Logic->Loaded() && loaded) loaded();
    });
}

// The job shares ownership of the loader but holds the tables only weakly, so they can be
// destroyed while it runs. The weak pointer is locked in the posted step, not on the worker.
void BrivoTables::RunLoader(const std::shared_ptr<TablesLoader>& loader, std::function<void(BrivoTables&)> ended) {
    std::weak_ptr<BrivoTables> weak = weak_from_this();
    WorkerPool::Shared().Run([loader, weak, mainThread = _mainThread, ended = std::move(ended)] {
        // The result is not used: Loaded and LoadingFailed tell whether the table is there.
        try {
            loader->LoadNow();
        } catch (const std::exception& e) {
            DebugLogger::LogError(std::string("[BrivoTables] Load - ") + e.what());
        }
        mainThread->Post([weak, ended] {
            if (auto self = weak.lock()) ended(*self);
        });
    });
}

void BrivoTables::OnPassEnded() {
    _passRunning = false;
    if (_restartWaiting) {
        _restartWaiting = false;
        StartPass();
        return;
    }
    _loading = false;
    if (_logicWaiting) {
        // Emptied before LoadLogic, which may run the callback at once if the table is already
        // loaded.
        auto loaded = std::move(*_logicWaiting);
        _logicWaiting.reset();
        LoadLogic(std::move(loaded));
    }
}

}  // namespace Corvel::Brivo
