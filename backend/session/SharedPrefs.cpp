#include "backend/session/SharedPrefs.h"

#include "platform/engine/Preferences.h"

#include <mutex>

namespace Corvel {

namespace {
std::mutex g_storeMutex;
std::shared_ptr<ISharedPrefs>& StoreSlot() {
    static std::shared_ptr<ISharedPrefs> store = std::make_shared<EngineSharedPrefs>();
    return store;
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

void SharedPrefs::SetStore(std::shared_ptr<ISharedPrefs> store) {
    std::lock_guard lock(g_storeMutex);
    StoreSlot() = store ? std::move(store) : std::make_shared<EngineSharedPrefs>();
}

std::shared_ptr<ISharedPrefs> SharedPrefs::Store() {
    std::lock_guard lock(g_storeMutex);
    return StoreSlot();
}

void SharedPrefs::DeleteKey(const std::string& key) { Store()->DeleteKey(key); }
int SharedPrefs::GetInt(const std::string& key, int defaultValue) { return Store()->GetInt(key, defaultValue); }
void SharedPrefs::SetInt(const std::string& key, int value) { Store()->SetInt(key, value); }
std::string SharedPrefs::GetString(const std::string& key) { return Store()->GetString(key); }
std::string SharedPrefs::GetString(const std::string& key, const std::string& defaultValue) {
    return Store()->GetString(key, defaultValue);
}
void SharedPrefs::SetString(const std::string& key, const std::string& value) { Store()->SetString(key, value); }

}  // namespace Corvel
