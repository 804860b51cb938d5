/*
 * Supplies the int rules for the saved-value template, and the arithmetic that reads, changes and
 * stores in one call.
 */
#include "backend/api/PersistentInt.h"

#include <algorithm>

namespace Corvel {

int PersistentIntKind::Resolve(ResolutionMode mode, int local_value, int server_value, const ResolutionFunc& custom) {
    switch (mode) {
        // With local 3 and server 7, Min keeps 3 and pushes it; Max takes 7 and pushes nothing.
        case ResolutionMode::Min: return std::min(local_value, server_value);
        case ResolutionMode::Max: return std::max(local_value, server_value);
        case ResolutionMode::Local: return local_value;
        case ResolutionMode::Server: return server_value;
        case ResolutionMode::Custom: return custom ? custom(local_value, server_value) : local_value;
    }
    return local_value;
}

int PersistentIntKind::ReadPref(const Preferences& prefs, const std::string& key, int held) {
    return prefs.GetInt(key, held);
}

void PersistentIntKind::WritePref(Preferences& prefs, const std::string& key, int value) { prefs.SetInt(key, value); }

void PersistentIntKind::SetAnalytics(Sdk::ProductAnalytics& analytics, const std::string& name, int value) {
    analytics.SetUserPropertyInt(name, value);
}

int PersistentInt::Increase(int amount) {
    // Read may first load and reconcile the value, so the amount is added to the settled number:
    // held 5 plus 3 stores and returns 8.
    int value = Read() + amount;
    SetValue(value);
    return value;
}

int PersistentInt::Decrease(int amount) {
    // Nothing stops at zero: 1 minus 3 stores -2.
    int value = Read() - amount;
    SetValue(value);
    return value;
}

PersistentInt PersistentInt::Clone() const {
    PersistentInt clone(Name(), GetReader(), GetWriter(), 0);
    clone.CopyStateFrom(*this);
    return clone;
}

}  // namespace Corvel
