#pragma once
// BrivoTables: the holder of the game's server tables: "ChampTour" (championship prizes by place)
// and "Logic" (the logic trees the logic manager joins with the server's nodes).
//
// The logic table loads in a pass of its own (LoadLogic), so that a host without it never stops
// the prize table's pass; asked for while that pass runs, it starts when the pass has ended, so
// that the two never rotate the table host addresses under each other.
//
// Load(restart) returns at once; the load runs on the worker pool (TablesLoader) and its end is
// handed back to the main thread, where Loading is cleared. Loaded / LoadingFailed read the
// table's own flags, so whether the table is there never depends on the load's result value.
//
// Overlapping loads: Load(false) while loading does nothing. Load(true) while loading cancels the
// running pass and starts a new one only once the cancelled pass has ended; Loading stays set
// throughout, and of several restarts waiting for the same pass only one new pass runs. A pass
// that ends while a newer load is waiting leaves Loading and the queue to that load.
//
// Ownership: a running pass keeps the loader and the table alive; when the holder is released
// first (BrivoApi::Dispose) the pass is stopped, ends on its own objects, and its end is dropped.
//
// Threads: Load, Loading and the main-thread hand-over run on the dispatcher given at creation
// (the communicator's main thread); Loaded, LoadingFailed and ChampTour reads are safe anywhere.

#include "backend/api/BrivoTableChampTourItem.h"
#include "backend/tables/BrivoTable.h"
#include "backend/tables/BrivoTableLogicItem.h"
#include "backend/tables/TablesLoader.h"
#include "platform/runtime/Dispatcher.h"

#include <functional>
#include <memory>
#include <optional>

namespace Corvel::Brivo {

class BrivoTables : public std::enable_shared_from_this<BrivoTables> {
public:
    static constexpr const char* CHAMP_TOUR_TABLE_NAME = "ChampTour";
    static constexpr const char* LOGIC_TABLE_NAME = "Logic";

    using ChampTourTable = BrivoTable<BrivoTableChampTourItem>;
    using LogicTable = BrivoTable<BrivoTableLogicItem>;

    static std::shared_ptr<BrivoTables> Create(Dispatcher& mainThread, TableSources sources = {});
    // Stops a running pass, so that no load outlives its holder for long.
    ~BrivoTables();

    bool Loading() const { return _loading; }
    bool Loaded() const { return ChampTour && ChampTour->Loaded(); }
    bool LoadingFailed() const { return ChampTour && ChampTour->LoadingFailed(); }

    void Load(bool restart);
    // Loads the logic table unless it is loaded or loading; `loaded` runs on the main thread once
    // it is there (at once when it already is).
    void LoadLogic(std::function<void()> loaded);
    bool LogicLoading() const { return _logicLoading; }

    const std::shared_ptr<ChampTourTable> ChampTour;
    const std::shared_ptr<LogicTable> Logic;

private:
    struct Private {};

public:
    BrivoTables(Private, Dispatcher& mainThread, TableSources sources);

private:
    void StartPass();
    void OnPassEnded();
    // Runs the loader's queue on the pool and then `ended` on the main thread, unless the holder
    // is gone by then.
    void RunLoader(const std::shared_ptr<TablesLoader>& loader, std::function<void(BrivoTables&)> ended);

    Dispatcher* _mainThread;
    bool _loading = false;
    bool _passRunning = false;
    bool _restartWaiting = false;
    std::shared_ptr<TablesLoader> _loader;
    bool _logicLoading = false;
    std::optional<std::function<void()>> _logicWaiting;  // LoadLogic called during a prize pass
    std::shared_ptr<TablesLoader> _logicLoader;
};

}  // namespace Corvel::Brivo
