#pragma once
// PersistentBool: a saved bool (see Persistent.h). Stored as the int 1 or 0 (only a stored 1 reads
// as true); bound to a bool attribute; mirrored as a bool user property. Rule at creation: Or.

#include "backend/api/Persistent.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace Corvel {

struct PersistentBoolKind {
    using Value = bool;
    enum class ResolutionMode { And = 0, Or = 1, Local = 2, Server = 3, Custom = 4 };
    using ResolutionFunc = std::function<bool(bool local_value, bool server_value)>;
    using Binding = std::pair<std::function<bool()>, std::function<void(const bool&)>>;
    static constexpr ResolutionMode DEFAULT_MODE = ResolutionMode::Or;

    static bool Default() { return false; }
    static bool Same(bool a, bool b) { return a == b; }
    static bool DiffersFromServer(ResolutionMode, bool, bool server, bool result, bool) { return result != server; }
    static bool Resolve(ResolutionMode mode, bool local_value, bool server_value, const ResolutionFunc& custom);
    static bool ReadPref(const Preferences& prefs, const std::string& key, bool held);
    static void WritePref(Preferences& prefs, const std::string& key, bool value);
    static void SetAnalytics(Sdk::ProductAnalytics& analytics, const std::string& name, bool value);
    static std::optional<Binding> Bind(const std::string& attr);
};

class PersistentBool : public Persistent<PersistentBoolKind> {
public:
    using Persistent::Persistent;

    operator bool() { return Read(); }
    // "True" or "False" of the held value, without reading it first.
    std::string ToString() const { return Held() ? "True" : "False"; }
    PersistentBool Clone() const;
};

}  // namespace Corvel
