#pragma once
// Preferences kept in memory (tests, and the base of the file store). A test can make writes
// fail, so that the no-space path runs: a failing Set* leaves the old value and Save() reports
// false.

#include "platform/engine/Preferences.h"

#include <atomic>
#include <map>
#include <mutex>
#include <variant>

namespace Corvel {

class MemoryPreferences : public Preferences {
public:
    using Value = std::variant<int, float, std::string>;

    int GetInt(const std::string& key, int defaultValue = 0) const override;
    void SetInt(const std::string& key, int value) override;
    float GetFloat(const std::string& key, float defaultValue = 0.0f) const override;
    void SetFloat(const std::string& key, float value) override;
    std::string GetString(const std::string& key, const std::string& defaultValue = "") const override;
    void SetString(const std::string& key, const std::string& value) override;
    bool HasKey(const std::string& key) const override;
    void DeleteKey(const std::string& key) override;
    void DeleteAll() override;
    bool Save() override;

    void SetFailWrites(bool fail) { failWrites_ = fail; }
    bool FailWrites() const { return failWrites_; }
    std::map<std::string, Value> Snapshot() const;
    int SaveCount() const { return saves_; }

protected:
    void Replace(std::map<std::string, Value> values);
    void Store(const std::string& key, Value v);

    mutable std::mutex mutex_;
    std::map<std::string, Value> values_;
    std::atomic<bool> failWrites_{false};
    std::atomic<int> saves_{0};
};

}  // namespace Corvel
