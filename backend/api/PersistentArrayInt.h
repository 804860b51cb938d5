#pragma once
// PersistentArrayInt: a saved list of ints (see Persistent.h). Stored as text, the numbers in
// decimal joined by single spaces ("1 2 3"; the empty text for an empty list); mirrored as a list
// user property. UserAttributes has no list attribute, so it binds only through a reader and a
// writer. Rule at creation: Max (the longer list; the local one on equal length). The two lists
// are always taken as different, so reconciliation always runs, and its result is pushed unless
// the rule chose the server's list.

#include "backend/api/Persistent.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Corvel {

struct PersistentArrayIntKind {
    using Value = std::vector<int>;
    enum class ResolutionMode { Local = 0, Server = 1, Custom = 2, Max = 3 };
    using ResolutionFunc = std::function<Value(const Value& local_value, const Value& server_value)>;
    using Binding = std::pair<std::function<Value()>, std::function<void(const Value&)>>;
    static constexpr ResolutionMode DEFAULT_MODE = ResolutionMode::Max;

    static Value Default() { return {}; }
    static bool Same(const Value&, const Value&) { return false; }
    // Whether the rule kept a list other than the server's own: the local list is pushed even when
    // it holds the same numbers; a custom rule that returns the server's numbers pushes nothing.
    static bool DiffersFromServer(ResolutionMode mode, const Value& local_value, const Value& server_value,
                                  const Value& result, bool has_custom);
    static Value Resolve(ResolutionMode mode, const Value& local_value, const Value& server_value,
                         const ResolutionFunc& custom);
    static Value ReadPref(const Preferences& prefs, const std::string& key, const Value& held);
    static void WritePref(Preferences& prefs, const std::string& key, const Value& value);
    static void SetAnalytics(Sdk::ProductAnalytics& analytics, const std::string& name, const Value& value);
    static std::optional<Binding> Bind(const std::string& attr);
};

class PersistentArrayInt : public Persistent<PersistentArrayIntKind> {
public:
    using Persistent::Persistent;

    // Reads first when never read, appends, then stores the list with SetValue.
    void Add(int value);
    operator Value() { return Read(); }
    PersistentArrayInt Clone() const;

    static std::string ConvertValuesToString(const Value& values);
    // None for a text that is not decimal ints separated by single spaces; the empty text is the
    // empty list.
    static std::optional<Value> ConvertStringToValues(const std::string& text);
};

}  // namespace Corvel
