// Server table files (gzip of JSON) as the table loader reads them, for a table of each reader:
// the mapped championship table, and the hand-read logic and calendar tables. The inflated text
// is the JSON reader's input, so the limits count it beside the compressed file.

#include "backend/api/BrivoTableChampTourItem.h"
#include "backend/tables/BrivoTable.h"
#include "backend/tables/BrivoTableCalendarItem.h"
#include "backend/tables/BrivoTableJson.h"
#include "backend/tables/BrivoTableLogicItem.h"
#include "fuzz/FuzzGuard.h"
#include "platform/net/Gzip.h"
#include "platform/runtime/EngineLog.h"

#include <cstdint>
#include <exception>
#include <span>

using namespace Corvel;
using namespace Corvel::Brivo;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EngineLog::SetEcho(false);
    return 0;
}

namespace {

template <class T, class W>
void Read(std::span<const std::uint8_t> file) {
    try {
        auto rows = BrivoTable<T>::template ReadGZip<W>(file, TableSources::MAX_TABLE_TEXT_BYTES);
        if (!rows) __builtin_trap();
    } catch (const std::exception&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t table = data[0] % 3;
    const std::span<const std::uint8_t> file(data + 1, size - 1);
    const std::size_t textBytes = Gzip::Decompress(file, TableSources::MAX_TABLE_TEXT_BYTES).bytes.size();
    Fuzz::Guarded("BrivoTable::ReadGZip", std::span(data, size), [&](Fuzz::FuzzGuard& guard) {
        guard.AddInput(textBytes);
        switch (table) {
            case 0: Read<BrivoTableChampTourItem, BrivoTableChampTourItemsWrapper>(file); break;
            case 1: Read<BrivoTableLogicItem, BrivoTableLogicItemsWrapper>(file); break;
            default: Read<BrivoTableCalendarItem, BrivoTableCalendarItemsWrapper>(file); break;
        }
    });
    return 0;
}
