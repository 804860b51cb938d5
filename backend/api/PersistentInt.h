#pragma once
// PersistentInt: a saved int (see Persistent.h). Stored as an int; bound to an int attribute;
// mirrored as an int user property. Rule at creation: Max.

#include "backend/api/Persistent.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace Corvel {

struct PersistentIntKind {
    using Value = int;
    enum class ResolutionMode { Min = 0, Max = 1, Local = 2, Server = 3, Custom = 4 };
    using ResolutionFunc = std::function<int(int local_value, int server_value)>;
    using Binding = std::pair<std::function<int()>, std::function<void(const int&)>>;
    static constexpr ResolutionMode DEFAULT_MODE = ResolutionMode::Max;

    static int Default() { return 0; }
    static bool Same(int a, int b) { return a == b; }
    static bool DiffersFromServer(ResolutionMode, int, int server, int result, bool) { return result != server; }
    static int Resolve(ResolutionMode mode, int local_value, int server_value, const ResolutionFunc& custom);
    static int ReadPref(const Preferences& prefs, const std::string& key, int held);
    static void WritePref(Preferences& prefs, const std::string& key, int value);
    static void SetAnalytics(Sdk::ProductAnalytics& analytics, const std::string& name, int value);
    static std::optional<Binding> Bind(const std::string& attr);
};

class PersistentInt : public Persistent<PersistentIntKind> {
public:
    using Persistent::Persistent;

    // Read first when never read; no bounds.
    int Increase(int amount = 1);
    int Decrease(int amount = 1);
    // Reads first when never read.
    operator int() { return Read(); }
    std::string ToString() { return std::to_string(Read()); }
    // Same name, reader and writer, held value and read flag; the class's default rule, no
    // attribute name, the key from the prefix in force, the server's value not seen.
    PersistentInt Clone() const;
};

inline int operator+(PersistentInt& value, int other) { return static_cast<int>(value) + other; }
inline int operator+(int other, PersistentInt& value) { return other + static_cast<int>(value); }
inline int operator-(PersistentInt& value, int other) { return static_cast<int>(value) - other; }
inline int operator-(int other, PersistentInt& value) { return other - static_cast<int>(value); }

}  // namespace Corvel
