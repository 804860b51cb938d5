#pragma once
// Rows of the calendar table: named events with a start and an end, each made of repeating
// stages.
//
// File: {"list": [item, ...]}; item {"id", "name", "stringID", "startDate", "endDate",
// "isInfinite", "data": object, "stages": [stage]}; stage {"id", "name", "stringID", "repeatType",
// "repeatNumber", "repeatWeekDays": [integer], "repeatMonthDay", "data": object}. Fields convert as
// TableDataReader says; a missing key leaves the default (0, empty text, false, none); "data" is
// kept only when it is an object. `stages` and `repeatWeekDays` are always there (empty when the
// file gives no list). An element of "list" or "stages" that is not a record, or a value that does
// not convert, makes the whole file unreadable.

#include "backend/record/BrivoObject.h"
#include "backend/tables/BrivoTableItem.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Corvel::Brivo {

struct BrivoTableCalendarItemStage {
    std::int32_t id = 0;
    std::string name;
    std::string stringID;
    std::string repeatType;
    std::int32_t repeatNumber = 0;
    std::vector<std::int32_t> repeatWeekDays;
    std::int32_t repeatMonthDay = 0;
    BrivoObjectPtr data;
};

class BrivoTableCalendarItem : public BrivoTableItem {
public:
    std::string name;
    std::string stringID;
    std::int32_t startDate = 0;
    std::int32_t endDate = 0;
    bool isInfinite = false;
    BrivoObjectPtr data;
    std::vector<BrivoTableCalendarItemStage> stages;
};

class BrivoTableCalendarItemsWrapper : public BrivoTableItemsListWrapper<BrivoTableCalendarItem> {
public:
    static constexpr const char* TYPE_NAME = "BrivoTableCalendarItemsWrapper";

    // None when there is no record, no "list" or a "list" that is no array; throws on a fault
    // of the file (see the file comment).
    static std::shared_ptr<BrivoTableCalendarItemsWrapper> FromTableData(const BrivoObjectPtr& table_data);
};

}  // namespace Corvel::Brivo
