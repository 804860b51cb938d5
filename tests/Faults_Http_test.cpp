// The server tables from the local server program through a spoiling proxy: the version index or
// the table file answering 500, stalling or cut off. With nothing cached the load ends without the
// table (never left loading, so nothing waits on it for ever); once the host answers again the
// table loads from it, and when the host spoils again the loaded rows stay and the next start
// reads the cached copy.

#include "backend/api/BrivoApi.h"
#include "backend/api/BrivoTables.h"
#include "tests/FaultHttpProxy.h"
#include "tests/FaultSession.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace Corvel::Brivo {
namespace {

using namespace std::chrono_literals;
using Corvel::Testing::FaultHttpProxy;
using Corvel::Testing::FaultSession;
using Location = BrivoTableBase::LoadingLocation;

struct TableFaultCase {
    const char* name;
    const char* fragment;
    FaultHttpProxy::Fault fault;
};

class FaultsHttpTablesTest : public ::testing::TestWithParam<TableFaultCase> {
protected:
    // Waits for the running pass to end, the table's pauses and time-outs moved on the clock.
    bool PassEnded(const BrivoTables& tables) {
        return session_.WaitFor([&] { return !tables.Loading(); }, FaultSession::WAIT_LIMIT, 50ms);
    }
    // The end of the log, for a failure's message.
    std::string LogTail() const {
        const std::string all = log_.All();
        return all.substr(all.size() > 3000 ? all.size() - 3000 : 0);
    }
    static int FirstPlaceReward(const BrivoTables& tables) {
        std::shared_ptr<const BrivoTableChampTourItem> row;
        return tables.ChampTour->TryGetValue(1, row) ? row->reward() : -1;
    }

    LogCapture log_;
    FaultSession session_;
    std::unique_ptr<FaultHttpProxy> proxy_;
};

TEST_P(FaultsHttpTablesTest, ASpoiledHostNeverLeavesTheLoadRunningAndTheCacheStandsIn) {
    const bool stalled = GetParam().fault == FaultHttpProxy::Fault::Stall;
    ASSERT_TRUE(session_.StartServer()) << session_.Server().Output();
    proxy_ = std::make_unique<FaultHttpProxy>(session_.Server().Ports().http);
    proxy_->Fail(GetParam().fragment, GetParam().fault);
    session_.Configure(std::nullopt, proxy_->Origin() + "/tables/");
    ASSERT_TRUE(session_.LogIn());
    auto tables = BrivoApi::Tables();
    ASSERT_TRUE(tables);

    // Nothing cached, nothing built in: the pass ends without the table (a time-out leaves it
    // unloaded for the next connection to try again; any other failure marks it failed).
    ASSERT_TRUE(PassEnded(*tables)) << LogTail();
    EXPECT_GT(proxy_->RequestCount(GetParam().fragment), 0u);
    EXPECT_FALSE(tables->Loaded());
    if (!stalled || std::string(GetParam().fragment) == "version.json") {
        EXPECT_TRUE(tables->LoadingFailed());
    }

    // The host answers again: the table comes from it and is cached.
    proxy_->ClearFaults();
    tables->Load(true);
    ASSERT_TRUE(PassEnded(*tables)) << LogTail();
    ASSERT_TRUE(tables->Loaded());
    EXPECT_EQ(tables->ChampTour->LoadedFrom(), Location::Network);
    EXPECT_EQ(FirstPlaceReward(*tables), 1000);

    // Spoiled again: the loaded table keeps its rows, and the next start reads the cached copy.
    proxy_->Fail(GetParam().fragment, GetParam().fault);
    tables->Load(true);
    ASSERT_TRUE(PassEnded(*tables)) << LogTail();
    EXPECT_TRUE(tables->Loaded());
    EXPECT_EQ(FirstPlaceReward(*tables), 1000);
    auto restarted = BrivoTables::Create(Dispatcher::Main());
    restarted->Load(false);
    ASSERT_TRUE(PassEnded(*restarted)) << LogTail();
    ASSERT_TRUE(restarted->Loaded());
    EXPECT_EQ(restarted->ChampTour->LoadedFrom(), Location::Cache);
    EXPECT_EQ(FirstPlaceReward(*restarted), 1000);
    proxy_->ClearFaults();
}

using F = FaultHttpProxy::Fault;
INSTANTIATE_TEST_SUITE_P(Faults, FaultsHttpTablesTest,
                         ::testing::Values(TableFaultCase{"IndexServerError", "version.json", F::ServerError},
                                           TableFaultCase{"IndexStalled", "version.json", F::Stall},
                                           TableFaultCase{"IndexTruncated", "version.json", F::Truncated},
                                           TableFaultCase{"TableServerError", "ChampTour", F::ServerError},
                                           TableFaultCase{"TableStalled", "ChampTour", F::Stall},
                                           TableFaultCase{"TableTruncated", "ChampTour", F::Truncated}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace Corvel::Brivo
