// The game reads server tables on the main thread while the loader fills them on workers: a
// reader sees a table either not loaded or whole, and a table loaded earlier keeps its rows while
// a later pass (here the fallback pass after a failing table) runs over it.

#include "backend/tables/TablesLoader.h"
#include "backend/tables/testing/TableTestEnvironment.h"

#include <gtest/gtest.h>

#include <vector>

namespace Corvel::Brivo {
namespace {

using namespace std::chrono_literals;
using Testing::PrizeRow;
using Testing::PrizeTable;
using Testing::PrizeWrapper;
using Host = Corvel::Test::HttpHost;

std::string RowsOf(int table, int count) {
    std::string text = "{\"list\":[";
    for (int id = 1; id <= count; ++id)
        text += (id > 1 ? "," : "") + std::string("{\"id\":") + std::to_string(id) +
                ",\"reward\":" + std::to_string(id * 10 + table) + "}";
    return text + "]}";
}

// True when the table is not loaded yet, or loaded with exactly its `count` rows.
bool SeenWhole(const PrizeTable& table, int index, int count) {
    if (!table.Loaded()) return true;
    auto items = table.Items();
    if (!items || static_cast<int>(items->size()) != count) return false;
    for (int id = 1; id <= count; ++id) {
        std::shared_ptr<const PrizeRow> row;
        if (!table.TryGetValue(id, row) || row->reward != id * 10 + index) return false;
    }
    return true;
}

TEST(TablesLoaderConcurrencyTest, MainThreadReadsTablesWhileWorkersLoadThem) {
    Testing::TableTestEnvironment env;
    constexpr int kTables = 6;
    std::string index = R"({"tables":[{"name":"Bad","version":1},{"name":"Early","version":1})";
    env.host.SetReply(Host::TablePath("a", "Bad", 1), [] {
        Host::Reply r;
        r.status = 404;
        return r;
    }());
    env.host.SetTable("a", "Bad", 0, RowsOf(0, 1));
    env.PutBuiltIn("1_early.jsongz", RowsOf(9, 3));

    TablesLoader loader(env.Sources());
    auto early = std::make_shared<PrizeTable>();
    ASSERT_TRUE(early->LoadNow<PrizeWrapper>("Early", 1, {}, env.Sources()));
    auto bad = std::make_shared<PrizeTable>();
    loader.Add<PrizeRow, PrizeWrapper>(bad, "Bad");
    loader.Add<PrizeRow, PrizeWrapper>(early, "Early");
    std::vector<std::shared_ptr<PrizeTable>> tables;
    for (int i = 0; i < kTables; ++i) {
        const std::string name = "T" + std::to_string(i);
        index += R"(,{"name":")" + name + R"(","version":1})";
        env.host.SetTable("a", name, 1, RowsOf(i, 20 + i));
        env.host.SetTable("a", name, 0, RowsOf(i, 20 + i));
        tables.push_back(std::make_shared<PrizeTable>());
        loader.Add<PrizeRow, PrizeWrapper>(tables.back(), name);
    }
    env.host.SetVersionJson("a", index + "]}");

    auto result = loader.Load();
    int reads = 0;
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (result.wait_for(0ms) != std::future_status::ready) {
        ASSERT_LT(std::chrono::steady_clock::now(), end);
        ASSERT_TRUE(SeenWhole(*early, 9, 3));
        ASSERT_TRUE(early->Loaded());
        for (int i = 0; i < kTables; ++i) ASSERT_TRUE(SeenWhole(*tables[i], i, 20 + i)) << i;
        ++reads;
        env.dispatcher.Pump();
        if (env.clock->WaitForSleep(BrivoTableBase::RETRY_PAUSE_MS, 0ms)) env.clock->Advance(BrivoTableBase::RETRY_PAUSE_MS);
    }
    env.dispatcher.Pump();

    EXPECT_TRUE(result.get());
    EXPECT_GT(reads, 0);
    EXPECT_EQ(env.tracker->Errors().size(), 1u);  // "Bad" failed the versioned pass once
    EXPECT_TRUE(bad->Loaded());
    for (int i = 0; i < kTables; ++i) {
        EXPECT_TRUE(tables[i]->Loaded());
        EXPECT_TRUE(SeenWhole(*tables[i], i, 20 + i));
    }
    EXPECT_EQ(early->LoadedFrom(), BrivoTableBase::LoadingLocation::BuiltIn);
}

}  // namespace
}  // namespace Corvel::Brivo
