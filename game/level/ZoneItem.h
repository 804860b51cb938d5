#pragma once
// ZoneItem: the record of one find of the running level.

#include <cstdint>

struct ZoneItem {
    std::int32_t zoneInd = -1;   // the found zone's index
    std::int32_t zoneTime = -1;  // whole seconds since the previous find (or the level start)
    // -1 not written yet; 0 found without a hint; 1 after a paid hint; 2 after a free hint.
    std::int32_t zoneHint = -1;

    ZoneItem() = default;
    ZoneItem(std::int32_t ind, std::int32_t time, std::int32_t hint) : zoneInd(ind), zoneTime(time), zoneHint(hint) {}
    friend bool operator==(const ZoneItem&, const ZoneItem&) = default;
};
