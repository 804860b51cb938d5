// Messages from the game server: the MessagePack reader, then the record's own writers over what
// it built (a value the reader accepts must be one the rest of the client can handle).

#include "backend/record/BrivoObject.h"
#include "backend/record/MessagePackDeserializer.h"
#include "backend/record/MessagePackSerializerNonAlloc.h"
#include "fuzz/FuzzGuard.h"
#include "platform/runtime/EngineLog.h"

#include <algorithm>
#include <cstdint>
#include <span>

using namespace Corvel;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    EngineLog::SetEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> input(data, size);
    Fuzz::Guarded("MessagePackDeserializer", input, [&](Fuzz::FuzzGuard&) {
        try {
            auto result = MessagePack::MessagePackDeserializer::ParseValue(input);
            if (result.bytesRead > size) __builtin_trap();  // read past the input
            (void)BrivoObject::ConvertToJSONString(result.value);
            // What was read writes back to a form that reads as the same value: writing that
            // again gives the same bytes.
            MessagePack::MessagePackSerializerNonAlloc writer;
            MessagePack::MessagePackSerializerNonAlloc::Buffer first, second;
            const auto once = writer.SerializeValue(first, 0, result.value);
            const auto again = MessagePack::MessagePackDeserializer::ParseValue(once);
            const auto twice = writer.SerializeValue(second, 0, again.value);
            if (!std::equal(once.begin(), once.end(), twice.begin(), twice.end())) __builtin_trap();
        } catch (const MessagePack::MessagePackParseError&) {
        }
    });
    return 0;
}
