#pragma once
// LoaderConfig: the roots of the level content, main first, then the fallback; each a URL ending
// in "/". Its JSON form is {"imagesUrl": ["<main>", "<fallback>"]}.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct LoaderConfig {
    std::vector<std::string> imagesUrl;

    LoaderConfig() = default;
    explicit LoaderConfig(std::vector<std::string> urls) : imagesUrl(std::move(urls)) {}

    std::string ToJson() const;
    // Nothing when the text is not an object whose "imagesUrl" is a list of texts.
    static std::optional<LoaderConfig> FromJson(std::string_view text);

    bool operator==(const LoaderConfig&) const = default;
};
