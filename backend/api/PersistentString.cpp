/*
 * Supplies the optional-text rules for the saved-value template, where having no text is a value
 * that takes part in resolution like any other.
 */
#include "backend/api/PersistentString.h"

namespace Corvel {

PersistentStringKind::Value PersistentStringKind::Resolve(ResolutionMode mode, const Value& local_value,
                                                          const Value& server_value, const ResolutionFunc& custom) {
    switch (mode) {
        case ResolutionMode::Local: return local_value;
        case ResolutionMode::Server: return server_value;
        // A custom rule receives both sides as optionals and may return none; without a function
        // the local text stays.
        case ResolutionMode::Custom: return custom ? custom(local_value, server_value) : local_value;
    }
    return local_value;
}

PersistentStringKind::Value PersistentStringKind::ReadPref(const Preferences& prefs, const std::string& key,
                                                           const Value& held) {
    // The held value may be none, which a plain text fallback could not express, so the key is
    // checked first.
    if (!prefs.HasKey(key)) return held;
    return prefs.GetString(key);
}

void PersistentStringKind::WritePref(Preferences& prefs, const std::string& key, const Value& value) {
    // None and the empty text share one stored form.
    prefs.SetString(key, value.value_or(""));
}

void PersistentStringKind::SetAnalytics(Sdk::ProductAnalytics& analytics, const std::string& name,
                                        const Value& value) {
    analytics.SetUserPropertyText(name, value);
}

PersistentString PersistentString::Clone() const {
    PersistentString clone(Name(), GetReader(), GetWriter(), std::nullopt);
    clone.CopyStateFrom(*this);
    return clone;
}

}  // namespace Corvel
