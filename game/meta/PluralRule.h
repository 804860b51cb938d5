#pragma once
// PluralRule: which of a word's three forms (keys ending in "_1", "_2", "_3") a count takes in
// the language of the loaded string table. The table names its rule under PLURAL_RULE_KEY:
// "one-other" (English: 1 takes form 1, every other count form 2); any other value, or none, is
// the three-form rule of Russian: form 1 for 1, 21, 31, 101; form 2 for 2 to 4, 22 to 24; form 3
// for 0, 5 to 20, 25 to 30, 111 to 114.

#include <string>

namespace PluralRule {

inline constexpr const char* PLURAL_RULE_KEY = "PLURAL_RULE";
inline constexpr const char* ONE_OTHER = "one-other";

enum class Rule { ThreeForms, OneOther };

int Form(long long n, Rule rule);
// The rule the loaded string table names.
Rule Current();
// The localised word of `family` (e.g. "TIME_DAYS_") for the count n.
std::string Word(const std::string& family, long long n);

}  // namespace PluralRule
