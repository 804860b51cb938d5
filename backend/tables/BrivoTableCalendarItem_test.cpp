/*
 * Checks how calendar JSON becomes rows and stages, which odd inputs are tolerated and which
 * throw, and that the calendar manager's server time stays at a fixed offset. The table tests feed
 * JSON text straight to the wrapper, so they need neither a table load nor a network.
 */
#include "backend/tables/BrivoTableCalendarItem.h"

#include "backend/tables/CalendarManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Corvel::Brivo {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Uses the same two steps as a table load, the record's JSON reader and then FromTableData, but
// without gzip or the map by id. The list therefore keeps file order. The result may be null,
// which the edge tests rely on.
std::shared_ptr<BrivoTableCalendarItemsWrapper> Parse(const std::string& json) {
    return BrivoTableCalendarItemsWrapper::FromTableData(BrivoObject::FromJSONString(json));
}

TEST(BrivoTableCalendarItemTest, ItemsAndStagesReadTheirKeys) {
    // The value types are mixed on purpose to pin the conversions: endDate is text, isInfinite is
    // upper-case text, and the week days 1, 3.5 and "5" must come out as 1, 4 and 5.
    auto wrapper = Parse(R"({"list":[{"id":5,"name":"spring","stringID":"ev5","startDate":100,"endDate":"200",
        "isInfinite":"TRUE","data":{"prize":3},
        "stages":[{"id":1,"name":"week","stringID":"s1","repeatType":"weekly","repeatNumber":2,
                   "repeatWeekDays":[1,3.5,"5"],"repeatMonthDay":0,"data":{"k":"v"}},
                  {"id":2,"repeatWeekDays":"mon"},
                  {"id":3}]}]})");
    ASSERT_EQ(wrapper->list()->size(), 1u);
    const auto& item = *wrapper->list()->at(0);
    EXPECT_EQ(item.id, 5);
    EXPECT_EQ(item.name, "spring");
    EXPECT_EQ(item.stringID, "ev5");
    EXPECT_EQ(item.startDate, 100);
    EXPECT_EQ(item.endDate, 200);
    EXPECT_TRUE(item.isInfinite);
    ASSERT_NE(item.data, nullptr);
    EXPECT_EQ(item.data->SafeGetValue<int>("prize", 0), 3);
    ASSERT_EQ(item.stages.size(), 3u);
    EXPECT_EQ(item.stages[0].repeatType, "weekly");
    EXPECT_EQ(item.stages[0].repeatNumber, 2);
    EXPECT_THAT(item.stages[0].repeatWeekDays, ElementsAre(1, 4, 5));
    ASSERT_NE(item.stages[0].data, nullptr);
    EXPECT_EQ(item.stages[0].data->SafeGetString("k"), "v");
    // Without a list there, or with something else, the week days are an empty array.
    EXPECT_THAT(item.stages[1].repeatWeekDays, IsEmpty());
    EXPECT_THAT(item.stages[2].repeatWeekDays, IsEmpty());
    EXPECT_EQ(item.stages[2].name, "");
    EXPECT_EQ(item.stages[2].data, nullptr);
}

TEST(BrivoTableCalendarItemTest, EdgesOfTheFile) {
    EXPECT_THAT(*Parse(R"({"list":[]})")->list(), IsEmpty());
    EXPECT_EQ(Parse(R"({})"), nullptr);
    // A "list" of the wrong kind gives no wrapper at all, whereas the empty array above gives a
    // wrapper with zero rows.
    EXPECT_EQ(Parse(R"({"list":{"id":1}})"), nullptr);

    // Wrong kinds of "data" and "stages" count as absent here and do not cost the row: both rows
    // survive, the second with 7 and null in those places.
    auto items = Parse(R"({"list":[{"id":1},{"id":2,"data":7,"stages":null}]})")->list();
    ASSERT_EQ(items->size(), 2u);
    EXPECT_THAT(items->at(0)->stages, IsEmpty());
    EXPECT_EQ(items->at(0)->data, nullptr);
    EXPECT_EQ(items->at(1)->data, nullptr);  // a number is no object
    EXPECT_THAT(items->at(1)->stages, IsEmpty());

    // Each text fails at a different depth: a list element, a stage element, a week day inside a
    // stage, and a plain field of the item.
    for (const char* bad : {R"({"list":[3]})", R"({"list":[{"stages":["x"]}]})",
                            R"({"list":[{"stages":[{"repeatWeekDays":["mon"]}]}]})",
                            R"({"list":[{"isInfinite":"maybe"}]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(Parse(bad), std::invalid_argument);
    }
}

TEST(CalendarManagerTest, ServerTimeIsAFixedZoneThreeHoursAheadOfUtc) {
    CalendarManager manager;
    const FixedTimeZone& zone = manager.ServerTimeZone();
    EXPECT_EQ(zone.Id, "server time");
    EXPECT_EQ(zone.DisplayName, "server time");
    EXPECT_EQ(zone.StandardName, "server time");
    EXPECT_EQ(zone.BaseUtcOffset, std::chrono::hours(3));
    EXPECT_FALSE(zone.SupportsDaylightSavingTime);
    // 23:30 UTC on a summer night is 02:30 the next day, all year round.
    using namespace std::chrono;
    // Adding 3 hours to 23:30 gives 26:30, so the local date must move on too. The two dates lie
    // half a year apart, so a daylight saving shift would break one of the checks.
    const sys_seconds summer = sys_days{year{2026} / July / 1} + 23h + 30min;
    const sys_seconds winter = sys_days{year{2026} / January / 1} + 23h + 30min;
    EXPECT_EQ(zone.ToLocal(summer), sys_days{year{2026} / July / 2} + 2h + 30min);
    EXPECT_EQ(zone.ToLocal(winter), sys_days{year{2026} / January / 2} + 2h + 30min);
    EXPECT_EQ(manager.CalendarTable(), nullptr);
    manager.Dispose();
    EXPECT_EQ(manager.CalendarTable(), nullptr);
}

}  // namespace
}  // namespace Corvel::Brivo
