#pragma once
// The key-value preferences store of the engine host (int, float and string values by key).
//
// Contract: Set* changes the value in memory at once; Save() makes all values durable and reports
// whether that worked (a failed save leaves the previous file intact). Safe from any thread.
// Preferences::Current() is the store the program uses; tests install a MemoryPreferences.

#include <memory>
#include <optional>
#include <string>

namespace Corvel {

class Preferences {
public:
    virtual ~Preferences() = default;

    virtual int GetInt(const std::string& key, int defaultValue = 0) const = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    virtual float GetFloat(const std::string& key, float defaultValue = 0.0f) const = 0;
    virtual void SetFloat(const std::string& key, float value) = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue = "") const = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual bool HasKey(const std::string& key) const = 0;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual void DeleteAll() = 0;
    virtual bool Save() = 0;

    static std::shared_ptr<Preferences> Current();
    static void SetCurrent(std::shared_ptr<Preferences> prefs);
};

}  // namespace Corvel
