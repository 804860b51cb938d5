#pragma once
// Currency: the player's coin wallet, a singleton component that survives scene changes. Every
// change runs, in this order: the analytics event (for Add/Remove: the amount and the caller's
// location), the new count, the bus message OnCurrencyCountChanged (not for AddGhostly), then
// ApplyValue: the preference "currencyCount" through the verified writer (PlayerPrefsHelper), the server attribute
// "money" and the product-analytics user property "coins".
//
// Sums are taken in 64 bits and saturate at the 32-bit range, so no amount wraps the count round;
// a negative amount to Add or Remove is logged and refused (it would turn a grant into a charge).
// A stored count that is not a number in the preference file reads as the store's default, 0.
//
// The analytics events and the server push belong to parts built above this one; they are
// reached through Targets(), each entry set by its owner when it starts (an empty one is skipped,
// which is also what the push does before the first server start).
//
// Main thread only.

#include "platform/engine/MonoSingleton.h"

#include <cstdint>
#include <functional>
#include <string>

class Currency : public Corvel::MonoSingleton<Currency> {
public:
    static constexpr const char* LocationShop = "SHOP";
    static constexpr const char* LocationDaily = "DAILY";
    static constexpr const char* LocationSkipLevel = "SKIP";

    static constexpr const char* CURRENCY_COUNT_KEY = "currencyCount";  // preference
    static constexpr const char* MONEY_ATTRIBUTE = "money";             // server attribute
    static constexpr const char* COINS_PROPERTY = "coins";              // product-analytics property
    static constexpr int MONEY_CHEAT_COUNT = 999999;

    struct Receivers {
        std::function<void(const std::string& location, int value)> CastCurrencyIncreased;
        std::function<void(const std::string& location, int value)> CastCurrencyDecreased;
        std::function<void(const std::string& key, int value)> PushData;  // Network::PushData
    };
    static Receivers& Targets();

    int Count() const { return _count; }
    void Set(int value);
    void Add(int value, const std::string& location);
    void AddGhostly(int value, const std::string& location);
    void Remove(int value, const std::string& location);
    bool IsEnough(int value) const { return _count >= value; }
    void UpdateUi();
    void ApplyValue();

    // count + delta in 64 bits, held to the 32-bit range.
    static int SaturatedSum(int count, std::int64_t delta);

protected:
    void Start() override;

private:
    bool Refused(int value, const char* operation, const std::string& location) const;
    void Change(std::int64_t delta, bool announce);
    void StoreCount();

    int _count = 0;
};
