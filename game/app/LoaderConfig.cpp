/*
 * Converts the URL list to JSON and back; reading is all or nothing, so one entry that is not a
 * text rejects the whole, while an empty list is accepted.
 */
#include "game/app/LoaderConfig.h"

#include <nlohmann/json.hpp>

std::string LoaderConfig::ToJson() const { return nlohmann::json{{"imagesUrl", imagesUrl}}.dump(); }

std::optional<LoaderConfig> LoaderConfig::FromJson(std::string_view text) {
    // With exceptions turned off, malformed text yields a discarded value.
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    auto urls = json.find("imagesUrl");
    if (urls == json.end() || !urls->is_array()) return std::nullopt;
    LoaderConfig config;
    for (const auto& url : *urls) {
        if (!url.is_string()) return std::nullopt;
        config.imagesUrl.push_back(url.get<std::string>());
    }
    return config;
}
