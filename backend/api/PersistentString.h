#pragma once
// PersistentString: a saved text (see Persistent.h); none is a value of its own (null equals only
// null). Stored as text (none is written as the empty text); bound to a text attribute; mirrored
// as a text user property. Rule at creation: Local.

#include "backend/api/Persistent.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace Corvel {

struct PersistentStringKind {
    using Value = std::optional<std::string>;
    enum class ResolutionMode { Local = 0, Server = 1, Custom = 2 };
    using ResolutionFunc = std::function<Value(const Value& local_value, const Value& server_value)>;
    using Binding = std::pair<std::function<Value()>, std::function<void(const Value&)>>;
    static constexpr ResolutionMode DEFAULT_MODE = ResolutionMode::Local;

    static Value Default() { return std::nullopt; }
    static bool Same(const Value& a, const Value& b) { return a == b; }
    static bool DiffersFromServer(ResolutionMode, const Value&, const Value& server, const Value& result, bool) {
        return result != server;
    }
    static Value Resolve(ResolutionMode mode, const Value& local_value, const Value& server_value,
                         const ResolutionFunc& custom);
    static Value ReadPref(const Preferences& prefs, const std::string& key, const Value& held);
    static void WritePref(Preferences& prefs, const std::string& key, const Value& value);
    static void SetAnalytics(Sdk::ProductAnalytics& analytics, const std::string& name, const Value& value);
    static std::optional<Binding> Bind(const std::string& attr);
};

class PersistentString : public Persistent<PersistentStringKind> {
public:
    using Persistent::Persistent;

    // Reads first when never read.
    operator Value() { return Read(); }
    // The value (read first when never read); none as the empty text.
    std::string ToString() { return Read().value_or(""); }
    PersistentString Clone() const;
};

// Concatenation; reads first when never read; none counts as the empty text.
inline std::string operator+(PersistentString& value, const std::string& text) { return value.ToString() + text; }
inline std::string operator+(const std::string& text, PersistentString& value) { return text + value.ToString(); }

}  // namespace Corvel
