/*
 * Drives BrivoTables against a fake table host, a test clock and a hand-pumped dispatcher, so a
 * test decides when main-thread work runs and when time passes. The loads themselves run on worker
 * threads, which is why the tests wait through PumpUntil instead of reading results straight away.
 * Held replies freeze a pass at a known request, and the request count of the version index shows
 * how many passes have started.
 */
#include "backend/api/BrivoTables.h"

#include "backend/tables/testing/TableTestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace Corvel::Brivo {
namespace {

using Testing::Rows;
using Testing::TableTestEnvironment;

// Lists the prize table alone, so for a logic pass this host has no "Logic" entry.
constexpr const char* VERSIONS = R"({"tables":[{"name":"ChampTour","version":3}]})";
const std::string VERSION_PATH = "/a/version.json";

class BrivoTablesTest : public ::testing::Test {
protected:
    // Runs the main thread's queue until `done` holds (bounded in real time), passing the
    // loaders' pauses between attempts on the test clock.
    bool PumpUntil(const std::function<bool()>& done) {
        // The deadline is on the real clock because the test clock moves only when the loop below
        // advances it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            env.dispatcher.Pump();
            // A zero wait only polls whether a loader is sleeping for that pause. The clock is
            // advanced only then, by exactly that pause, so retries cost no real time.
            for (auto pause : {BrivoTableBase::RETRY_PAUSE_MS, TablesLoader::VERSION_INDEX_RETRY_PAUSE_MS})
                if (env.clock->WaitForSleep(pause, std::chrono::milliseconds(0))) env.clock->Advance(pause);
            // Gives the worker threads time to progress between two pumps.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Returns -1 for a place without a row, which no reward used here equals.
    int Reward(int place) {
        std::shared_ptr<const BrivoTableChampTourItem> row;
        return tables->ChampTour->TryGetValue(place, row) ? row->reward() : -1;
    }

    // Declared before `tables`: members are destroyed in reverse order, so the holder goes before
    // the dispatcher it points to.
    TableTestEnvironment env;
    std::shared_ptr<BrivoTables> tables = BrivoTables::Create(env.dispatcher, env.Sources());
};

TEST_F(BrivoTablesTest, LoadsThePrizesByPlaceFromTheTableHost) {
    env.host.SetVersionJson("a", VERSIONS);
    env.host.SetTable("a", "ChampTour", 3, Rows({{1, 500}, {2, 300}, {3, 100}}));
    EXPECT_FALSE(tables->Loaded());
    tables->Load(false);
    // Cannot race with a fast load, since the flag is cleared on the main thread and nothing has
    // been pumped yet.
    EXPECT_TRUE(tables->Loading());
    ASSERT_TRUE(PumpUntil([&] { return !tables->Loading(); }));
    EXPECT_TRUE(tables->Loaded());
    EXPECT_FALSE(tables->LoadingFailed());
    EXPECT_EQ(Reward(1), 500);
    EXPECT_EQ(Reward(3), 100);
    EXPECT_EQ(Reward(4), -1);
}

TEST_F(BrivoTablesTest, AFailedLoadLeavesTheTableUnloaded) {
    env.host.SetVersionJson("a", VERSIONS);  // the table file itself answers 404
    tables->Load(false);
    ASSERT_TRUE(PumpUntil([&] { return !tables->Loading(); }));
    EXPECT_FALSE(tables->Loaded());
    EXPECT_TRUE(tables->LoadingFailed());
}

TEST_F(BrivoTablesTest, LoadWithoutRestartWhileLoadingDoesNothing) {
    env.host.SetReply(VERSION_PATH, {200, VERSIONS, "application/json", {}, true});
    env.host.SetTable("a", "ChampTour", 3, Rows({{1, 500}}));
    tables->Load(false);
    // Makes sure the second Load meets a pass that is really running, stopped at its held index
    // request.
    ASSERT_TRUE(env.host.WaitForInFlight(1));
    tables->Load(false);
    env.host.ReleaseHeld();
    ASSERT_TRUE(PumpUntil([&] { return !tables->Loading(); }));
    EXPECT_EQ(env.host.RequestCount(VERSION_PATH), 1u);
    EXPECT_EQ(Reward(1), 500);
}

TEST_F(BrivoTablesTest, OverlappingRestartsRunOneNewPassAndTheCancelledOneClearsNothing) {
    env.host.SetReply(VERSION_PATH, {200, VERSIONS, "application/json", {}, true});
    env.host.SetTable("a", "ChampTour", 3, Rows({{1, 700}}));
    tables->Load(false);
    ASSERT_TRUE(env.host.WaitForInFlight(1));
    tables->Load(true);
    tables->Load(true);
    // The first pass is cancelled and ends; the restart's pass then asks for the index again.
    ASSERT_TRUE(PumpUntil([&] { return env.host.RequestCount(VERSION_PATH) == 2; }));
    // The second index request proves the cancelled pass has ended, and its end must not have
    // cleared the flag.
    EXPECT_TRUE(tables->Loading());
    env.host.ReleaseHeld();
    ASSERT_TRUE(PumpUntil([&] { return !tables->Loading(); }));
    EXPECT_TRUE(tables->Loaded());
    EXPECT_EQ(Reward(1), 700);
    // Two requests for three Load calls: one by the cancelled pass, one by the single pass that
    // serves both restarts.
    EXPECT_EQ(env.host.RequestCount(VERSION_PATH), 2u);
}

TEST_F(BrivoTablesTest, AReleasedHolderDropsTheEndOfItsRunningLoad) {
    env.host.SetReply(VERSION_PATH, {200, VERSIONS, "application/json", {}, true});
    env.host.SetTable("a", "ChampTour", 3, Rows({{1, 700}}));
    tables->Load(false);
    ASSERT_TRUE(env.host.WaitForInFlight(1));
    // Watches the table without keeping it alive, so its expiry shows that the pass has let go of
    // its objects.
    std::weak_ptr<BrivoTables::ChampTourTable> table = tables->ChampTour;
    tables.reset();
    env.host.ReleaseHeld();
    // The pass is stopped and ends on its own objects; its hand-over finds no holder.
    ASSERT_TRUE(PumpUntil([&] { return table.expired(); }));
    // Runs a hand-over that may still be queued, now that the holder is gone.
    env.dispatcher.Pump();
}

TEST_F(BrivoTablesTest, TheLogicTableLoadsInAPassOfItsOwnAfterThePrizePass) {
    env.host.SetVersionJson("a", R"({"tables":[{"name":"ChampTour","version":3},{"name":"Logic","version":4}]})");
    // The prize file is held, so the prize pass is still running when the logic table is asked for.
    const std::string prizePath = Corvel::Test::HttpHost::TablePath("a", "ChampTour", 3);
    env.host.SetReply(prizePath, {200, Corvel::Test::HttpHost::GzipBytes(Rows({{1, 500}})), "application/gzip", {}, true});
    env.host.SetTable("a", "Logic", 4, R"({"list":[{"id":2,"nodes":[{"id":20}]}]})");
    int loaded = 0;
    tables->Load(false);
    ASSERT_TRUE(env.host.WaitForInFlight(1));
    tables->LoadLogic([&] { ++loaded; });
    // A waiting request does not count as loading; the flag belongs to a pass that has started.
    EXPECT_FALSE(tables->LogicLoading());
    // Twenty rounds of 5 ms give a pass that started too early at least 100 ms to show up in the
    // request count.
    for (int i = 0; i < 20; ++i) {
        env.dispatcher.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(env.host.RequestCount(VERSION_PATH), 1u);  // nothing of the logic pass yet

    env.host.ReleaseHeld();
    ASSERT_TRUE(PumpUntil([&] { return loaded == 1; }));
    EXPECT_EQ(Reward(1), 500);
    EXPECT_TRUE(tables->Logic->Loaded());
    EXPECT_FALSE(tables->LogicLoading());
    std::shared_ptr<const BrivoTableLogicItem> tree;
    EXPECT_TRUE(tables->Logic->TryGetValue(2, tree));
    // Each pass reads the version index for itself, hence one request for the prizes and one for
    // the logic table.
    EXPECT_EQ(env.host.RequestCount(VERSION_PATH), 2u);

    // Loaded already: the callback runs at once and nothing is fetched again.
    tables->LoadLogic([&] { ++loaded; });
    // No pump lies between the call and this check, so the callback must have run inside
    // LoadLogic.
    EXPECT_EQ(loaded, 2);
    EXPECT_EQ(env.host.RequestCount(VERSION_PATH), 2u);
}

TEST_F(BrivoTablesTest, AHostWithoutTheLogicTableLeavesThePrizesLoaded) {
    env.host.SetVersionJson("a", VERSIONS);
    env.host.SetTable("a", "ChampTour", 3, Rows({{1, 500}}));
    bool loaded = false;
    tables->Load(false);
    tables->LoadLogic([&] { loaded = true; });
    // LogicLoading is also false before the logic pass starts, so LoadingFailed is needed to tell
    // a finished pass from a waiting one.
    ASSERT_TRUE(PumpUntil([&] { return !tables->Loading() && tables->Logic->LoadingFailed() && !tables->LogicLoading(); }));
    EXPECT_TRUE(tables->Loaded());
    EXPECT_EQ(Reward(1), 500);
    EXPECT_FALSE(loaded);
}

}  // namespace
}  // namespace Corvel::Brivo
