#pragma once
// Masking of secrets before a record leaves the client for a log line or an analytics report.
//
// The values of the keys "ckey", "auth", "authInt" and "password" are replaced with "***" at any
// depth: in nested records, plain maps, lists of values and lists of records. A null stays null
// (it holds no secret). A convertible value is converted to its record first, so that its fields
// are masked too. The input is never changed: the result is a copy of every record, map and list
// on the way down; strings, numbers, byte arrays and typed lists of plain values are shared.

#include "backend/record/BrivoObject.h"

#include <array>
#include <string_view>

namespace Corvel {

inline constexpr std::array<std::string_view, 4> SECRET_KEYS = {"ckey", "auth", "authInt", "password"};
inline constexpr std::string_view MASKED_SECRET = "***";

bool IsSecretKey(std::string_view key);

// A masked copy of the record; nullptr for nullptr.
BrivoObjectPtr MaskSecrets(const BrivoObjectPtr& record);
// A masked copy of any value (records, maps and lists inside it included).
BrivoValue MaskSecrets(const BrivoValue& value);

}  // namespace Corvel
