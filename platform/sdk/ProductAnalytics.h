#pragma once
// ProductAnalytics: a product-analytics client as the game and the backend see it. This stand-in
// covers the user properties (a named value of the player: int, bool, text or list of ints).
//
// Contract: calls are made on the main thread, never fail and never call back; a property set
// again replaces the earlier value. Shared() is the client the backend's saved values and player
// data write to; until SetShared installs one it is a stand-in that logs each call, as a working
// service would accept it. Shared()/SetShared are safe from any thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Corvel::Sdk {

class ProductAnalytics {
public:
    virtual ~ProductAnalytics() = default;

    virtual void SetUserPropertyInt(const std::string& name, int value) = 0;
    virtual void SetUserPropertyBool(const std::string& name, bool value) = 0;
    // A missing text clears the property.
    virtual void SetUserPropertyText(const std::string& name, const std::optional<std::string>& value) = 0;
    virtual void SetUserPropertyIntList(const std::string& name, const std::vector<int>& values) = 0;

    static std::shared_ptr<ProductAnalytics> Shared();
    // nullptr puts the logging stand-in back.
    static void SetShared(std::shared_ptr<ProductAnalytics> client);
};

// Writes each call to the engine log: "[ProductAnalytics] setUserProperty <name> = <value>".
class LoggingProductAnalytics : public ProductAnalytics {
public:
    void SetUserPropertyInt(const std::string& name, int value) override;
    void SetUserPropertyBool(const std::string& name, bool value) override;
    void SetUserPropertyText(const std::string& name, const std::optional<std::string>& value) override;
    void SetUserPropertyIntList(const std::string& name, const std::vector<int>& values) override;
};

}  // namespace Corvel::Sdk
