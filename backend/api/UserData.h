#pragma once
// UserData: the scene singleton holding the player's meta-game values: the two winner-chest
// counters, the prize-wheel and offer counters, the avatar and the player's name. Every value is
// kept in the preferences and reconciled with the user attribute of the same name.
//
// Preference key / attribute / analytics property / rule:
//   chestWinCount, chestWinKeysCount      int, same name everywhere, the larger of both at Refresh
//   wheelSpinsCount, wheelAdSpinsCount,
//   wheelAdSpinTS, wheelLevelsPassed,
//   offersLevelsPassed                    saved ints, same name everywhere, Max
//   avatarID                              saved int, same name, Local; default drawn from 1..5
//   Persistant_userName                   saved text, sent with "user.setName", Local; no property
//
// - Setting a chest counter stores it, mirrors it to analytics and, once the server's attributes
//   have arrived, assigns the attribute (one "attr.set" when it changed). Before they arrive the
//   attribute copy still holds its initial 0, so it is left alone; the next Refresh after the
//   arrival takes the larger of the stored and the server's count and sends it.
// - The name: the stored name when there is one (read and reconciled with the login name the
//   first time); otherwise "User {id}", which is stored as the name once the user id is known
//   (above 0) and from then on wins over the login name like any stored name. Blank names are
//   never stored or sent.
// Main thread only.

#include "backend/api/PersistentInt.h"
#include "backend/api/PersistentString.h"
#include "platform/engine/MonoSingleton.h"

#include <memory>
#include <optional>
#include <string>

namespace Corvel {

class UserData : public MonoSingleton<UserData> {
public:
    static constexpr const char* CHEST_WIN_COUNT = "chestWinCount";
    static constexpr const char* CHEST_WIN_KEYS_COUNT = "chestWinKeysCount";
    static constexpr const char* USER_NAME = "userName";
    static constexpr const char* DEFAULT_USER_NAME_FORMAT = "User {0}";
    static constexpr int AVATAR_ID_FIRST = 1;  // the default avatar is drawn from these, both included
    static constexpr int AVATAR_ID_LAST = 5;

    int chestWinCount() const { return _chestWinCount; }
    void chestWinCount(int value);
    int chestWinKeysCount() const { return _chestWinKeysCount; }
    void chestWinKeysCount(int value);

    PersistentInt& wheelSpinsCount() { return *wheelSpinsCount_; }
    PersistentInt& wheelAdSpinsCount() { return *wheelAdSpinsCount_; }
    PersistentInt& wheelAdSpinTS() { return *wheelAdSpinTS_; }
    PersistentInt& wheelLevelsPassed() { return *wheelLevelsPassed_; }
    PersistentInt& offersLevelsPassed() { return *offersLevelsPassed_; }
    PersistentInt& avatarID() { return *avatarID_; }

    // Writes the preference `key` and the analytics user property `key`.
    static void SetIntValue(const std::string& key, int value);
    // The larger of the preference `key` (0 when absent) and `server_value`.
    static int GetIntValue(const std::string& key, int server_value);

    // Creates the saved values (once).
    void Init();
    // Re-reads and reconciles every value.
    void Refresh();

    std::string GetUserName();
    void SetUserName(const std::optional<std::string>& username);
    // "User {id}" with the account's user id (0 when not known).
    static std::string GetDefaultUserName();

protected:
    // Replaces the singleton base's creation step.
    void Awake() override { Init(); }

private:
    void SetChestCounter(const char* key, int& field, int value);
    static int ServerChestCounter(const char* key);
    static std::optional<std::string> ReadServerName();
    static void WriteServerName(const std::optional<std::string>& name);

    int _chestWinCount = 0;
    int _chestWinKeysCount = 0;
    std::unique_ptr<PersistentInt> wheelSpinsCount_;
    std::unique_ptr<PersistentInt> wheelAdSpinsCount_;
    std::unique_ptr<PersistentInt> wheelAdSpinTS_;
    std::unique_ptr<PersistentInt> wheelLevelsPassed_;
    std::unique_ptr<PersistentInt> offersLevelsPassed_;
    std::unique_ptr<PersistentInt> avatarID_;
    std::unique_ptr<PersistentString> _userName;
};

}  // namespace Corvel
