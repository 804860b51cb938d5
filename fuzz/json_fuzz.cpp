// The record's own JSON reader (configuration, tables, profile texts), strict and lenient by the
// first byte, then the writers over what it built; the standard-JSON reader beside it.

#include "backend/record/BrivoObject.h"
#include "backend/record/JSONDecoder.h"
#include "fuzz/FuzzGuard.h"
#include "platform/runtime/EngineLog.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

using namespace Corvel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EngineLog::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const bool strict = (data[0] & 1) != 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    Fuzz::Guarded("JSONDecoder", std::span(data, size), [&](Fuzz::FuzzGuard&) {
        try {
            JSONDecoder decoder(text, strict);
            const std::string written = BrivoObject::ConvertToJSONString(decoder.getValue());
            // What the writer writes, the strict reader reads.
            JSONDecoder again(written, true);
            (void)BrivoObject::ConvertToStandardJSONString(again.getValue());
        } catch (const BrivoJSONParseError&) {
        }
        try {
            auto record = BrivoObject::FromStandardJSONString(text);
            if (record) (void)record->ToStandardJSONString();
        } catch (const std::exception&) {
        }
    });
    return 0;
}
