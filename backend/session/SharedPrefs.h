#pragma once
// The store through which the login code keeps the backend's values between runs.
//
// ISharedPrefs is the seam: SharedPrefs forwards to one ISharedPrefs, by default an
// EngineSharedPrefs over the engine's Preferences::Current(). SetStore installs another one (a test
// double, or a wrapper that protects the account's credentials and forwards to EngineSharedPrefs).
// Values written through either path are visible through the other, since both reach the same
// engine store. Nothing here forces a save; the engine store's own persistence applies.
//
// Threads: SharedPrefs and EngineSharedPrefs are safe from any thread (the engine store is).

#include <memory>
#include <string>

namespace Corvel {

class ISharedPrefs {
public:
    virtual ~ISharedPrefs() = default;
    virtual void DeleteKey(const std::string& key) = 0;
    virtual int GetInt(const std::string& key, int defaultValue) = 0;
    virtual void SetInt(const std::string& key, int value) = 0;
    // The empty text when the key is missing.
    virtual std::string GetString(const std::string& key) = 0;
    virtual std::string GetString(const std::string& key, const std::string& defaultValue) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
};

// Over Preferences::Current(), looked up on every call.
class EngineSharedPrefs : public ISharedPrefs {
public:
    void DeleteKey(const std::string& key) override;
    int GetInt(const std::string& key, int defaultValue) override;
    void SetInt(const std::string& key, int value) override;
    std::string GetString(const std::string& key) override;
    std::string GetString(const std::string& key, const std::string& defaultValue) override;
    void SetString(const std::string& key, const std::string& value) override;
};

class SharedPrefs {
public:
    static void DeleteKey(const std::string& key);
    static int GetInt(const std::string& key, int defaultValue);
    static void SetInt(const std::string& key, int value);
    static std::string GetString(const std::string& key);
    static std::string GetString(const std::string& key, const std::string& defaultValue);
    static void SetString(const std::string& key, const std::string& value);

    // Replaces the store; nullptr restores a new EngineSharedPrefs.
    static void SetStore(std::shared_ptr<ISharedPrefs> store);
    static std::shared_ptr<ISharedPrefs> Store();
};

}  // namespace Corvel
