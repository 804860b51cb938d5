/*
 * Turns a count into a form number and appends it to a key family: Word("TIME_DAYS_", 22) under
 * the three-form rule looks up "TIME_DAYS_2".
 */
#include "game/meta/PluralRule.h"

#include "game/app/LocaleManager.h"

namespace PluralRule {

int Form(long long n, Rule rule) {
    if (n < 0) n = -n;
    if (rule == Rule::OneOther) return n == 1 ? 1 : 2;
    const long long last = n % 10;
    // True when the tens digit is 1: for 112, 112 / 10 = 11 and 11 % 10 = 1, so it takes form 3
    // although it ends in 2.
    const bool teen = n >= 10 && (n / 10) % 10 == 1;
    if (last == 1 && !teen) return 1;
    if (last == 0 || last == 1) return 3;
    if (last >= 2 && last <= 4 && !teen) return 2;
    return 3;
}

Rule Current() {
    using Corvel::Utils::LocaleManager;
    if (!LocaleManager::HasTable()) return Rule::ThreeForms;
    return LocaleManager::GetString(PLURAL_RULE_KEY) == ONE_OTHER ? Rule::OneOther : Rule::ThreeForms;
}

std::string Word(const std::string& family, long long n) {
    return Corvel::Utils::LocaleManager::GetString(family + std::to_string(Form(n, Current())));
}

}  // namespace PluralRule
