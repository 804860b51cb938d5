/*
 * Passes each static SharedPrefs call to the store held in one process-wide slot, by default an
 * EngineSharedPrefs that forwards to the engine's Preferences. Both the store and the engine store
 * are looked up per call, so a replacement of either takes effect with the next call.
 */
#include "backend/session/SharedPrefs.h"

#include "platform/engine/Preferences.h"
#include "platform/runtime/SharedInstance.h"

namespace Corvel {

namespace {
// The function-local static is built on first use, which C++ makes thread-safe and independent of
// the initialization order between source files. The lambda makes the default store.
SharedInstance<ISharedPrefs>& StoreSlot() {
    static SharedInstance<ISharedPrefs> slot(
        []() -> std::shared_ptr<ISharedPrefs> { return std::make_shared<EngineSharedPrefs>(); });
    return slot;
}
}  // namespace

void EngineSharedPrefs::DeleteKey(const std::string& key) { Preferences::Current()->DeleteKey(key); }
int EngineSharedPrefs::GetInt(const std::string& key, int defaultValue) {
    return Preferences::Current()->GetInt(key, defaultValue);
}
void EngineSharedPrefs::SetInt(const std::string& key, int value) { Preferences::Current()->SetInt(key, value); }
std::string EngineSharedPrefs::GetString(const std::string& key) { return Preferences::Current()->GetString(key, ""); }
std::string EngineSharedPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Preferences::Current()->GetString(key, defaultValue);
}
void EngineSharedPrefs::SetString(const std::string& key, const std::string& value) {
    Preferences::Current()->SetString(key, value);
}

void SharedPrefs::SetStore(std::shared_ptr<ISharedPrefs> store) { StoreSlot().Set(std::move(store)); }

// Returns an owning pointer, so a store replaced by SetStore on another thread stays alive until
// the call running on it has ended.
std::shared_ptr<ISharedPrefs> SharedPrefs::Store() { return StoreSlot().Get(); }

void SharedPrefs::DeleteKey(const std::string& key) { Store()->DeleteKey(key); }
int SharedPrefs::GetInt(const std::string& key, int defaultValue) { return Store()->GetInt(key, defaultValue); }
void SharedPrefs::SetInt(const std::string& key, int value) { Store()->SetInt(key, value); }
std::string SharedPrefs::GetString(const std::string& key) { return Store()->GetString(key); }
std::string SharedPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Store()->GetString(key, defaultValue);
}
void SharedPrefs::SetString(const std::string& key, const std::string& value) { Store()->SetString(key, value); }

}  // namespace Corvel
