#pragma once
// MessagePack reader that builds BrivoValues: maps become BrivoObjects, arrays lists of values.
//
// Result kinds by format: positive/negative fixint, uint 8, int 8/16/32 -> Int32; uint 16 -> UInt16;
// uint 32 -> UInt32; uint 64 -> UInt64; int 64 -> Int64; float 32/64 -> Float/Double; str -> String
// (invalid UTF-8 becomes U+FFFD); bin -> Bytes; nil -> Null.
//
// Anything outside that subset is refused with a MessagePackParseError that names the format and
// its offset: the never-used 0xC1, the ext and fixext families (0xC7-0xC9, 0xD4-0xD8) and a map key
// that is not a string. The reader never turns bytes it cannot read into a value the sender did not
// write; the caller drops the whole message.
//
// The input's end is the limit: a value that runs past it is an error, never a read beyond the
// bytes given. Every length or count is checked against the bytes left before anything is
// allocated for it, and all counts announced in one message together may not claim more bytes
// than the message has, so the space reserved stays proportional to the input. A message may hold
// at most `maxValues` values (every value, key and container counted once), and nesting is
// bounded by MAX_NESTING_DEPTH.
//
// Threads: reentrant, no shared state.

#include "backend/record/BrivoObject.h"

#include <cstdint>
#include <istream>
#include <span>
#include <stdexcept>

namespace Corvel::MessagePack {

class MessagePackParseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class MessagePackDeserializer {
public:
    // Maps and arrays nested deeper than this are an error (messages come from outside).
    static constexpr int MAX_NESTING_DEPTH = 512;
    // Default cap on the values of one message.
    static constexpr std::size_t DEFAULT_MAX_VALUES = 1000000;

    struct Result {
        BrivoValue value;
        std::size_t bytesRead = 0;  // the length of the value; what follows it was not read
    };

    // The value that starts at index 0 and its length.
    static Result ParseValue(std::span<const std::uint8_t> bytes, std::size_t maxValues = DEFAULT_MAX_VALUES);

    // The value that starts at index 0 (bytes after it are not read).
    static BrivoValue Parse(std::span<const std::uint8_t> bytes);
    // The value that starts at `offset`, reading at most `count` bytes.
    static BrivoValue Parse(std::span<const std::uint8_t> array, std::size_t offset, std::size_t count);
    // The value at the stream's position (the rest of the stream is read).
    static BrivoValue Parse(std::istream& stream);
};

}  // namespace Corvel::MessagePack
