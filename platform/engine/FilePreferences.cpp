/*
 * Turns the preference map into JSON text and back, and ties that to one file of the data folder.
 * The constructor loads the file once; from then on the values live in the base class, and Save
 * writes a snapshot of all of them. Parse judges the text as a whole first and each entry on its
 * own after that, so one bad entry costs only itself. A load that fails sets loadFailed_, and the
 * next successful Save clears it.
 */
#include "platform/engine/FilePreferences.h"

#include "platform/runtime/EngineLog.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace Corvel {

namespace {

using Json = nlohmann::ordered_json;

std::string ToHex(const std::string& s) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(s.size() * 2);
    // Taken as unsigned so that the shift gives 0 to 15; a negative char would index outside the
    // digits. The byte 0xff becomes "ff".
    for (unsigned char c : s) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// Gives nothing for an odd length or any character that is no hex digit. Upper-case digits are
// read too, though ToHex writes lower case.
std::optional<std::string> FromHex(const std::string& s) {
    if (s.size() % 2 != 0) return std::nullopt;
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (std::size_t i = 0; i < s.size(); i += 2) {
        int hi = nibble(s[i]), lo = nibble(s[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return out;
}

// Leaves the check to the JSON library, whose dump() throws a type_error on invalid UTF-8 by
// default. Save would meet the same exception for the whole file, so strings are tested one by one
// beforehand.
bool IsUtf8(const std::string& s) {
    try {
        (void)Json(s).dump();
        return true;
    } catch (const Json::type_error&) {
        return false;
    }
}

// JSON has no numbers for NaN and infinity, so these become strings. Every other float fits a
// double exactly and comes back as the same float.
Json FloatJson(float f) {
    if (std::isnan(f)) return "nan";
    if (std::isinf(f)) return f > 0 ? "inf" : "-inf";
    return static_cast<double>(f);
}

std::optional<float> FloatFromJson(const Json& j) {
    // Whole numbers count as well: {"float": 2} loads as 2.0f.
    if (j.is_number()) {
        double d = j.get<double>();
        // Checked before the cast, because converting a finite double beyond the float range, such
        // as 1e300, is undefined behaviour.
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) return std::nullopt;
        return static_cast<float>(d);
    }
    if (j.is_string()) {
        auto s = j.get<std::string>();
        if (s == "nan") return std::numeric_limits<float>::quiet_NaN();
        if (s == "inf") return std::numeric_limits<float>::infinity();
        if (s == "-inf") return -std::numeric_limits<float>::infinity();
    }
    return std::nullopt;
}

// One entry of the "values" object; nothing when it is not one of the known forms.
std::optional<MemoryPreferences::Value> EntryFromJson(const Json& entry) {
    // Exactly one kind per entry. With two, as in {"int": 1, "string": "x"}, it would be unclear
    // which one holds.
    if (!entry.is_object() || entry.size() != 1) return std::nullopt;
    auto first = entry.begin();
    const std::string& kind = first.key();
    const Json& v = first.value();
    if (kind == "int") {
        if (!v.is_number_integer()) return std::nullopt;
        // The parser stores non-negative integers as unsigned and negative ones as signed, so each
        // form gets its own range check. 4294967296 is turned down here; a bare cast to a 32-bit
        // int would make it 0.
        if (v.is_number_unsigned()) {
            auto u = v.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
            return static_cast<int>(u);
        }
        auto i = v.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return std::nullopt;
        return static_cast<int>(i);
    }
    if (kind == "float") {
        if (auto f = FloatFromJson(v)) return *f;
        return std::nullopt;
    }
    if (kind == "string") {
        if (!v.is_string()) return std::nullopt;
        return v.get<std::string>();
    }
    if (kind == "bytes") {
        if (!v.is_string()) return std::nullopt;
        // The decoded bytes end up as an ordinary string value, so callers can't tell which form
        // the file used.
        if (auto s = FromHex(v.get<std::string>())) return *s;
        return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

FilePreferences::FilePreferences(std::shared_ptr<DataFolder> folder, std::string fileName)
    : folder_(std::move(folder)), fileName_(std::move(fileName)) {
    Load();
}

// The map is sorted by key and ordered_json keeps the order of insertion, so equal values give the
// same text, with the format and version at the top.
std::string FilePreferences::Serialize(const std::map<std::string, Value>& values) {
    Json out = Json::object();
    out["format"] = FORMAT_NAME;
    out["version"] = FORMAT_VERSION;
    Json entries = Json::object();
    for (const auto& [key, value] : values) {
        Json entry = Json::object();
        if (auto* i = std::get_if<int>(&value)) {
            entry["int"] = *i;
        } else if (auto* f = std::get_if<float>(&value)) {
            entry["float"] = FloatJson(*f);
        } else {
            const auto& s = std::get<std::string>(value);
            // A string goes in as readable text when JSON can hold it, and as hex otherwise: the
            // bytes ff fe are written as "fffe".
            if (IsUtf8(s))
                entry["string"] = s;
            else
                entry["bytes"] = ToHex(s);
        }
        // Keys are the program's own names; one that is not valid UTF-8 cannot be a JSON name.
        if (IsUtf8(key)) {
            entries[key] = std::move(entry);
        } else {
            EngineLog::Warning("[FilePreferences] key is not valid UTF-8 and is not saved: " + ToHex(key));
        }
    }
    out["values"] = std::move(entries);
    return out.dump(1, '\t');
}

bool FilePreferences::Parse(const std::string& text, std::map<std::string, Value>& values, std::string& error) {
    // With exceptions switched off, broken text gives a discarded value instead of a throw.
    Json doc = Json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        error = "not valid JSON";
        return false;
    }
    // The object test has to come first, since value() throws on anything else. A missing format
    // reads as null, which doesn't equal the name.
    if (!doc.is_object() || doc.value("format", Json()) != FORMAT_NAME) {
        error = "not a preferences file";
        return false;
    }
    // A missing version is null and a quoted one is a string; both fail the integer test.
    auto version = doc.value("version", Json());
    if (!version.is_number_integer() || version.get<std::int64_t>() < 1) {
        error = "bad format version";
        return false;
    }
    if (version.get<std::int64_t>() > FORMAT_VERSION) {
        error = "format version " + version.dump() + " is newer than this program's";
        return false;
    }
    auto it = doc.find("values");
    if (it == doc.end() || !it->is_object()) {
        error = "no values";
        return false;
    }
    // Cleared only once the text has been accepted, so a caller's map is untouched when Parse
    // returns false.
    values.clear();
    for (const auto& [key, entry] : it->items()) {
        if (auto v = EntryFromJson(entry))
            values[key] = std::move(*v);
        else
            EngineLog::Warning("[FilePreferences] dropped unreadable entry \"" + key + "\": " + entry.dump());
    }
    return true;
}

void FilePreferences::Load() {
    auto result = folder_->Read(fileName_);
    // No file yet is the normal first start, and doesn't count as a failed load.
    if (result.status == FileStatus::NotFound) return;
    if (!result.Ok()) {
        loadFailed_ = true;
        EngineLog::Error("[FilePreferences] cannot read " + fileName_ + ", starting empty: " + result.error);
        return;
    }
    std::map<std::string, Value> values;
    std::string error;
    if (!Parse(result.Text(), values, error)) {
        loadFailed_ = true;
        auto aside = fileName_ + ".corrupt";
        // Copies the bytes as they were read. If the copy can't be written, only the log message
        // changes; the original stays where it is either way.
        bool kept = folder_->Write(aside, result.bytes, DataFolder::Access::OwnerOnly) == FileStatus::Ok;
        EngineLog::Error("[FilePreferences] " + fileName_ + " is unusable (" + error + "), starting empty" +
                         (kept ? "; kept a copy as " + aside : "; could not keep a copy"));
        return;
    }
    Replace(std::move(values));
}

bool FilePreferences::Save() {
    // One save at a time, each writing the values as they are when it starts, so that an older
    // snapshot never replaces a newer file.
    std::lock_guard lock(saveMutex_);
    // Counts every attempt, also those that fail below.
    ++saves_;
    if (failWrites_) return false;
    auto text = Serialize(Snapshot());
    if (folder_->WriteText(fileName_, text, DataFolder::Access::OwnerOnly) != FileStatus::Ok) {
        EngineLog::Error("[FilePreferences] saving " + fileName_ + " failed");
        return false;
    }
    // The file now holds what the store holds, so an earlier failed load no longer matters.
    loadFailed_ = false;
    return true;
}

}  // namespace Corvel
