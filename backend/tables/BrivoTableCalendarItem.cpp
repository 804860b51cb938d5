/*
 * Turns the parsed record of a calendar file into rows. FromTableData has the item Fill write each
 * list element into its row, and the stage Fill does the same for nested stages. An exception from
 * a bad value passes through them all, so no half-filled wrapper comes back.
 */
#include "backend/tables/BrivoTableCalendarItem.h"

#include "backend/tables/TableDataReader.h"

namespace Corvel::Brivo {

namespace {

using namespace TableDataReader;

void Fill(const BrivoObject& d, BrivoTableCalendarItemStage& stage) {
    Read(d, "id", stage.id);
    Read(d, "name", stage.name);
    Read(d, "stringID", stage.stringID);
    Read(d, "repeatType", stage.repeatType);
    Read(d, "repeatNumber", stage.repeatNumber);
    Read(d, "repeatMonthDay", stage.repeatMonthDay);
    stage.data = RecordOrNone(d, "data");
    ForEachValue(d, "repeatWeekDays",
                 [&](const BrivoValue& day) { stage.repeatWeekDays.push_back(ToInt(day, "repeatWeekDays")); });
}

void Fill(const BrivoObject& d, BrivoTableCalendarItem& item) {
    Read(d, "id", item.id);
    Read(d, "name", item.name);
    Read(d, "stringID", item.stringID);
    Read(d, "startDate", item.startDate);
    Read(d, "endDate", item.endDate);
    Read(d, "isInfinite", item.isInfinite);
    item.data = RecordOrNone(d, "data");
    // The stage is appended before it is filled; its reference is used only within this call, so
    // later growth of the vector cannot invalidate it.
    ForEachRecord(d, "stages", [&](const BrivoObject& element) { Fill(element, item.stages.emplace_back()); });
}

}  // namespace

std::shared_ptr<BrivoTableCalendarItemsWrapper> BrivoTableCalendarItemsWrapper::FromTableData(const BrivoObjectPtr& table_data) {
    return ReadRows<BrivoTableCalendarItemsWrapper>(table_data, [](const BrivoObject& element, BrivoTableCalendarItem& row) { Fill(element, row); });
}

}  // namespace Corvel::Brivo
