#pragma once
// The server's lasting state as rows: what the store gives back on opening, and what one request
// changed (the store writes those in one transaction). Values of attributes, game variables and
// clan records are MessagePack bytes, so that the store keeps every kind as it came.

#include "server/SecretHash.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Corvel::Server {

using ValueBytes = std::vector<std::uint8_t>;

struct StoredAccount {
    std::int64_t id = 0;
    std::string uid;       // the device login
    SecretHash password;   // the device password, hashed; never the password itself
    std::string name;
};

struct StoredAttribute {
    std::int64_t userId = 0;
    std::string key;
    ValueBytes value;
};

struct StoredVariable {
    std::string key;
    ValueBytes value;
};

struct StoredScore {
    std::string board;
    std::int64_t userId = 0;
    double score = 0;
    std::string info;
    std::string customInfo;
};

struct StoredChampionshipEntry {
    std::int64_t round = 1;
    std::int64_t userId = 0;
    std::int64_t points = 0;
    std::optional<std::int64_t> finishedPlace;  // set once the player took the prize
};

struct StoredSocialLogin {
    std::string provider;
    std::string login;
    SecretHash token;  // empty: any token is accepted
    std::int64_t userId = 0;
};

// A setting of the server as a whole (the championship's rules and its current round, whether the
// game variables were replaced): a key and its MessagePack value.
struct StoredSetting {
    std::string key;
    ValueBytes value;
};

struct StoredClan {
    std::int64_t id = 0;
    ValueBytes record;
};

// Rows in the order they were first written (attributes and variables keep that order).
struct StateRows {
    std::vector<StoredAccount> accounts;
    std::vector<StoredAttribute> attributes;
    std::vector<StoredVariable> variables;
    std::vector<StoredScore> scores;
    std::vector<StoredChampionshipEntry> championship;
    std::vector<StoredSocialLogin> socialLogins;
    std::vector<StoredClan> clans;
    std::vector<std::int64_t> removedClans;  // changes only
    std::vector<StoredSetting> settings;
    bool clearVariables = false;  // changes only: every stored game variable goes before `variables` are kept

    bool Empty() const {
        return accounts.empty() && attributes.empty() && variables.empty() && scores.empty() &&
               championship.empty() && socialLogins.empty() && clans.empty() && removedClans.empty() &&
               settings.empty() && !clearVariables;
    }
};

struct StoredLog {
    std::int64_t id = 0;
    std::int64_t receivedAt = 0;  // seconds since the epoch
    std::string body;
};

}  // namespace Corvel::Server
