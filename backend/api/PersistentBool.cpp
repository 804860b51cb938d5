/*
 * Supplies the bool rules for the saved-value template: merging local and server values, and
 * storing the result as an int.
 */
#include "backend/api/PersistentBool.h"

namespace Corvel {

bool PersistentBoolKind::Resolve(ResolutionMode mode, bool local_value, bool server_value,
                                 const ResolutionFunc& custom) {
    switch (mode) {
        case ResolutionMode::And: return local_value && server_value;
        // With local true and server false, Or keeps true and the result is pushed, whereas And
        // gives false, already the server's value.
        case ResolutionMode::Or: return local_value || server_value;
        case ResolutionMode::Local: return local_value;
        case ResolutionMode::Server: return server_value;
        case ResolutionMode::Custom: return custom ? custom(local_value, server_value) : local_value;
    }
    return local_value;
}

bool PersistentBoolKind::ReadPref(const Preferences& prefs, const std::string& key, bool held) {
    // The held value goes in as the fallback in its stored form, so a missing key returns it
    // unchanged.
    return prefs.GetInt(key, held ? 1 : 0) == 1;
}

void PersistentBoolKind::WritePref(Preferences& prefs, const std::string& key, bool value) {
    prefs.SetInt(key, value ? 1 : 0);
}

void PersistentBoolKind::SetAnalytics(Sdk::ProductAnalytics& analytics, const std::string& name, bool value) {
    analytics.SetUserPropertyBool(name, value);
}

PersistentBool PersistentBool::Clone() const {
    PersistentBool clone(Name(), GetReader(), GetWriter(), false);
    // Overwrites the false given above with the held value and read flag.
    clone.CopyStateFrom(*this);
    return clone;
}

}  // namespace Corvel
