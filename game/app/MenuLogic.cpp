#include "game/app/MenuLogic.h"

#include <charconv>

std::optional<int> MenuLogic::SkipLevelsTarget(std::string_view typed) {
    while (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
    while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) typed.remove_suffix(1);
    if (!typed.empty() && typed.front() == '+') typed.remove_prefix(1);
    int number = 0;
    const auto [end, error] = std::from_chars(typed.data(), typed.data() + typed.size(), number);
    if (typed.empty() || error != std::errc() || end != typed.data() + typed.size() || number <= 0) return std::nullopt;
    return number - 1;
}
