#pragma once
// IniReader: a table of key=value lines grouped in [sections], as the string tables are written.
//
// - Lines are split at "\n" (empty pieces dropped) and trimmed; ";" and "#" begin comments.
// - "[name]" opens the section "name" (not trimmed), emptying any earlier section of that name;
//   "[]" thus empties the section "" that holds the lines before the first header.
// - "key = value" stores the trimmed key and the trimmed value, in which each backslash-n becomes
//   a newline; "=" signs after the first belong to the value. A line without "=" is a key with an
//   empty value. A later line with the same key replaces the value.
// - Section names and keys compare without regard to ASCII case; a key keeps its first spelling.
// Nothing in a text makes the parse fail.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Corvel::Utils {

class IniReader {
public:
    explicit IniReader(std::string_view txt);

    // The key's value in the section "", else "".
    std::string GetValue(std::string_view key) const;
    // The key's value in the section, else "".
    std::string GetValue(std::string_view key, std::string_view section) const;
    // The key's value in the section, else the default.
    std::string GetValue(std::string_view key, std::string_view section, std::string_view defaultValue) const;
    // The key's value when the section holds the key.
    std::optional<std::string> FindValue(std::string_view key, std::string_view section = "") const;
    // The section's keys in the order they were first stored (empty for a missing section).
    std::vector<std::string> GetKeys(std::string_view section) const;
    // Every section name but "".
    std::vector<std::string> GetSections() const;

private:
    struct Section {
        std::string name;
        std::vector<std::pair<std::string, std::string>> entries;
        std::unordered_map<std::string, std::size_t> index;  // folded key -> entry
        void Put(std::string key, std::string value);
    };
    const Section* FindSection(std::string_view name) const;
    Section& OpenSection(std::string name);

    std::vector<Section> ini;
    std::unordered_map<std::string, std::size_t> sectionIndex_;  // folded name -> section
};

}  // namespace Corvel::Utils
