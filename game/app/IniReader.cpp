/*
 * Parses the whole text once, in the constructor, into a vector of sections that each hold a
 * vector of key and value entries. Beside each vector stands a hash map from the folded name to a
 * position, so the vectors keep order and spelling while the maps give lookups that ignore case.
 * Maps and vectors must change together, which is why parsing stores only through OpenSection and
 * Put. The const lookups all go through FindSection.
 */
#include "game/app/IniReader.h"

#include <cctype>

namespace Corvel::Utils {

namespace {

std::string Fold(std::string_view text) {
    std::string out(text);
    // std::tolower is undefined for negative values, and bytes of UTF-8 text may be negative as
    // plain char, hence the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

std::string UnescapeNewlines(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end, or before another character, is copied as it stands.
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace

void IniReader::Section::Put(std::string key, std::string value) {
    // entries.size() is the position a new entry is about to take; for a known key try_emplace
    // ignores it and yields the old position. "Key = one" then "KEY = two" leaves one entry, "Key"
    // with "two".
    auto [it, added] = index.try_emplace(Fold(key), entries.size());
    if (added) entries.emplace_back(std::move(key), std::move(value));
    else entries[it->second].second = std::move(value);
}

IniReader::Section& IniReader::OpenSection(std::string name) {
    // A repeated header resets the section in place, so it keeps its position in the order but
    // takes the newer spelling of its name.
    auto [it, added] = sectionIndex_.try_emplace(Fold(name), ini.size());
    if (added) ini.push_back(Section{std::move(name), {}, {}});
    else ini[it->second] = Section{std::move(name), {}, {}};
    return ini[it->second];
}

IniReader::IniReader(std::string_view txt) {
    // The current section is kept as a position, because opening another one may reallocate the
    // vector and leave a reference dangling.
    std::size_t current = &OpenSection("") - ini.data();
    std::size_t start = 0;
    while (start < txt.size()) {
        std::size_t end = txt.find('\n', start);
        // A last line without a newline runs to the end of the text; start then passes the size
        // and the loop ends.
        if (end == std::string_view::npos) end = txt.size();
        std::string_view piece = txt.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        const std::string_view line = Trim(piece);
        if (!line.empty() && (line.front() == ';' || line.front() == '#')) continue;
        // The size test also keeps front() and back() off an empty line, which a piece made only
        // of blanks has become by now.
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            current = &OpenSection(std::string(line.substr(1, line.size() - 2))) - ini.data();
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            ini[current].Put(std::string(line), "");
            continue;
        }
        // Trimming comes before unescaping, so a newline written as an escape at the end of a
        // value is kept.
        ini[current].Put(std::string(Trim(line.substr(0, equals))), UnescapeNewlines(Trim(line.substr(equals + 1))));
    }
}

const IniReader::Section* IniReader::FindSection(std::string_view name) const {
    auto it = sectionIndex_.find(Fold(name));
    return it == sectionIndex_.end() ? nullptr : &ini[it->second];
}

std::optional<std::string> IniReader::FindValue(std::string_view key, std::string_view section) const {
    const Section* found = FindSection(section);
    if (!found) return std::nullopt;
    auto it = found->index.find(Fold(key));
    if (it == found->index.end()) return std::nullopt;
    return found->entries[it->second].second;
}

std::string IniReader::GetValue(std::string_view key) const { return GetValue(key, "", ""); }

std::string IniReader::GetValue(std::string_view key, std::string_view section) const {
    return GetValue(key, section, "");
}

std::string IniReader::GetValue(std::string_view key, std::string_view section, std::string_view defaultValue) const {
    auto value = FindValue(key, section);
    // The default stands in only for a missing key or section; a key stored with an empty value
    // gives "".
    return value ? *value : std::string(defaultValue);
}

std::vector<std::string> IniReader::GetKeys(std::string_view section) const {
    std::vector<std::string> keys;
    if (const Section* found = FindSection(section))
        for (const auto& entry : found->entries) keys.push_back(entry.first);
    return keys;
}

std::vector<std::string> IniReader::GetSections() const {
    std::vector<std::string> names;
    for (const auto& section : ini)
        if (!section.name.empty()) names.push_back(section.name);
    return names;
}

}  // namespace Corvel::Utils
