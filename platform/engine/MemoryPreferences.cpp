/*
 * Keeps preferences in a map guarded by a mutex, and holds the process-wide current Preferences in
 * one shared slot. The setters all go through Store, which can be told to drop writes, and Save
 * reports that same switch. Each value remembers its type, and a getter answers only for its own
 * type.
 */
#include "platform/engine/MemoryPreferences.h"

#include "platform/runtime/SharedInstance.h"

namespace Corvel {

namespace {
SharedInstance<Preferences>& CurrentSlot() {
    // Built on first use, so it does not depend on the initialization order of other globals. The
    // lambda makes a MemoryPreferences as the default instance.
    static SharedInstance<Preferences> slot(
        []() -> std::shared_ptr<Preferences> { return std::make_shared<MemoryPreferences>(); });
    return slot;
}
}  // namespace

std::shared_ptr<Preferences> Preferences::Current() { return CurrentSlot().Get(); }

void Preferences::SetCurrent(std::shared_ptr<Preferences> prefs) { CurrentSlot().Set(std::move(prefs)); }

int MemoryPreferences::GetInt(const std::string& key, int defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    // Nothing is converted: a key stored as a float gives the default here, just like a missing
    // key.
    if (auto* v = std::get_if<int>(&it->second)) return *v;
    return defaultValue;
}

float MemoryPreferences::GetFloat(const std::string& key, float defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* v = std::get_if<float>(&it->second)) return *v;
    return defaultValue;
}

std::string MemoryPreferences::GetString(const std::string& key, const std::string& defaultValue) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* v = std::get_if<std::string>(&it->second)) return *v;
    return defaultValue;
}

void MemoryPreferences::Store(const std::string& key, Value v) {
    // The write vanishes without a sign to the caller; only Save returns false.
    if (failWrites_) return;
    std::lock_guard lock(mutex_);
    // Replaces the type along with the value, so after SetInt and then SetString on one key,
    // GetInt returns its default.
    values_[key] = std::move(v);
}

void MemoryPreferences::SetInt(const std::string& key, int value) { Store(key, value); }
void MemoryPreferences::SetFloat(const std::string& key, float value) { Store(key, value); }
void MemoryPreferences::SetString(const std::string& key, const std::string& value) { Store(key, value); }

// Looks at the key alone, so it can be true while a getter of another type still returns its
// default.
bool MemoryPreferences::HasKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    return values_.count(key) > 0;
}

void MemoryPreferences::DeleteKey(const std::string& key) {
    std::lock_guard lock(mutex_);
    values_.erase(key);
}

void MemoryPreferences::DeleteAll() {
    std::lock_guard lock(mutex_);
    values_.clear();
}

// Values live only in memory, so nothing is written out. Failed attempts are counted as well.
bool MemoryPreferences::Save() {
    ++saves_;
    return !failWrites_;
}

std::map<std::string, MemoryPreferences::Value> MemoryPreferences::Snapshot() const {
    // The copy is made under the lock, so later writes do not show up in it.
    std::lock_guard lock(mutex_);
    return values_;
}

void MemoryPreferences::Replace(std::map<std::string, Value> values) {
    std::lock_guard lock(mutex_);
    values_ = std::move(values);
}

}  // namespace Corvel
