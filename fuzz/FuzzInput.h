#pragma once
// Cutting one fuzz input into the several files a target serves: each part but the last is a
// 4-byte little-endian length and that many bytes (cut short at the input's end); the last part
// is what remains. make_seeds.py writes its seeds the same way.

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace Corvel::Fuzz {

inline std::vector<std::span<const std::uint8_t>> SplitParts(std::span<const std::uint8_t> input, std::size_t count) {
    std::vector<std::span<const std::uint8_t>> parts;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        std::size_t length = 0;
        for (std::size_t b = 0; b < 4 && b < input.size(); ++b) length |= std::size_t(input[b]) << (8 * b);
        input = input.subspan(std::min<std::size_t>(4, input.size()));
        length = std::min(length, input.size());
        parts.push_back(input.first(length));
        input = input.subspan(length);
    }
    parts.push_back(input);
    return parts;
}

inline std::string Text(std::span<const std::uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace Corvel::Fuzz
