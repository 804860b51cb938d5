#pragma once
// MessagePack reader that builds BrivoValues: maps become BrivoObjects, arrays lists of values.
//
// Result kinds by format: positive/negative fixint, uint 8, int 8/16/32 -> Int32; uint 16 -> UInt16;
// uint 32 -> UInt32; uint 64 -> UInt64; int 64 -> Int64; float 32/64 -> Float/Double; str -> String
// (invalid UTF-8 becomes U+FFFD); bin -> Bytes; nil -> Null. The unsupported formats (0xC1, the
// ext and fixext families 0xC7-0xC9 and 0xD4-0xD8) read as Null and consume only their format byte.
// A map key that is not a string reads as the empty key "" (its format byte consumed, nothing more).
//
// The input's end is the limit: a value that runs past it is a MessagePackParseError, never a read
// beyond the bytes given. Every length or count is checked against the bytes left before anything
// is allocated for it, and nesting is bounded by MAX_NESTING_DEPTH.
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

    // The value that starts at index 0.
    static BrivoValue Parse(std::span<const std::uint8_t> bytes);
    // The value that starts at `offset`, reading at most `count` bytes.
    static BrivoValue Parse(std::span<const std::uint8_t> array, std::size_t offset, std::size_t count);
    // The value at the stream's position (the rest of the stream is read).
    static BrivoValue Parse(std::istream& stream);
};

}  // namespace Corvel::MessagePack
