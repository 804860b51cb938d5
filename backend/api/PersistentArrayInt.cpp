/*
 * Gives the saved-value template its rules for int lists: choosing between the local and server
 * list, deciding whether to push, and converting to and from the stored text. RefreshValue reads
 * through ReadPref, resolves when a reader exists, and stores through WritePref. Resolve and
 * DiffersFromServer switch over the same modes and must agree on which side won.
 */
#include "backend/api/PersistentArrayInt.h"

#include "platform/runtime/EngineLog.h"

#include <charconv>

namespace Corvel {

PersistentArrayIntKind::Value PersistentArrayIntKind::Resolve(ResolutionMode mode, const Value& local_value,
                                                              const Value& server_value,
                                                              const ResolutionFunc& custom) {
    switch (mode) {
        case ResolutionMode::Local: return local_value;
        case ResolutionMode::Server: return server_value;
        case ResolutionMode::Custom: return custom ? custom(local_value, server_value) : local_value;
        // Only sizes are compared, so local {1, 2} against server {3, 4} keeps {1, 2}, while
        // server {3, 4, 5} would replace it.
        case ResolutionMode::Max: return server_value.size() > local_value.size() ? server_value : local_value;
    }
    return local_value;
}

bool PersistentArrayIntKind::DiffersFromServer(ResolutionMode mode, const Value& local_value, const Value& server_value,
                                               const Value& result, bool has_custom) {
    switch (mode) {
        case ResolutionMode::Local: return true;
        case ResolutionMode::Server: return false;
        // Without a function Resolve falls back to the local list, which counts as a push.
        case ResolutionMode::Custom: return has_custom ? result != server_value : true;
        // The exact opposite of the size test in Resolve; changing one alone would push the
        // server's own list back or leave a local win unsent.
        case ResolutionMode::Max: return server_value.size() <= local_value.size();
    }
    return true;
}

PersistentArrayIntKind::Value PersistentArrayIntKind::ReadPref(const Preferences& prefs, const std::string& key,
                                                               const Value& held) {
    // Tells a missing key, which keeps the held list, from a stored empty text, which is a real
    // empty list.
    if (!prefs.HasKey(key)) return held;
    std::string text = prefs.GetString(key);
    auto values = PersistentArrayInt::ConvertStringToValues(text);
    if (!values) {
        // Never written by this class; keep what is held rather than guess at the numbers.
        EngineLog::Warning("[PersistentArrayInt] stored value of '" + key + "' is not a list of numbers: '" + text +
                           "'; ignored");
        return held;
    }
    return *values;
}

void PersistentArrayIntKind::WritePref(Preferences& prefs, const std::string& key, const Value& value) {
    prefs.SetString(key, PersistentArrayInt::ConvertValuesToString(value));
}

void PersistentArrayIntKind::SetAnalytics(Sdk::ProductAnalytics& analytics, const std::string& name,
                                          const Value& value) {
    analytics.SetUserPropertyIntList(name, value);
}

void PersistentArrayInt::Add(int value) {
    // Works on a copy because Read returns a const reference; SetValue then replaces the held list
    // and rewrites the whole text.
    Value values = Read();
    values.push_back(value);
    SetValue(std::move(values));
}

PersistentArrayInt PersistentArrayInt::Clone() const {
    PersistentArrayInt clone(Name(), GetReader(), GetWriter(), Value{});
    // Replaces the empty list passed above and carries the read flag over. The clone has not seen
    // the server's value, so its SetValue pushes nothing until its own RefreshValue has
    // reconciled.
    clone.CopyStateFrom(*this);
    return clone;
}

std::string PersistentArrayInt::ConvertValuesToString(const Value& values) {
    std::string out;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i) out += ' ';
        out += std::to_string(values[i]);
    }
    return out;
}

std::optional<PersistentArrayInt::Value> PersistentArrayInt::ConvertStringToValues(const std::string& text) {
    Value values;
    // Needed before the loop, which would reject the empty text as an empty token.
    if (text.empty()) return values;
    std::size_t start = 0;
    while (true) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const char* first = text.data() + start;
        const char* last = text.data() + end;
        int number = 0;
        auto [ptr, ec] = std::from_chars(first, last, number);
        // Rejects the whole text on an empty token ("1  2", or a trailing space), an out-of-range
        // number, or leftover characters ("12a").
        if (first == last || ec != std::errc() || ptr != last) return std::nullopt;
        values.push_back(number);
        // For "10 -2" the first token ends at 2 and the next starts at 3; the second ends at the
        // text's size, 5, and returns {10, -2}.
        if (end == text.size()) return values;
        start = end + 1;
    }
}

}  // namespace Corvel
