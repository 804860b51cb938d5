#include "backend/record/BrivoMap.h"

namespace Corvel {

namespace {
const BrivoValue kNullValue;
}

BrivoMap::BrivoMap(std::initializer_list<Entry> entries) {
    Reserve(entries.size());
    for (const Entry& e : entries) Set(e.first, e.second);
}

const BrivoValue& BrivoMap::operator[](std::string_view key) const {
    const BrivoValue* v = Find(key);
    return v ? *v : kNullValue;
}

std::ptrdiff_t BrivoMap::IndexOf(std::string_view key) const {
    if (Indexed()) {
        auto it = index_.find(key);
        return it == index_.end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
    }
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].first == key) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

BrivoMap& BrivoMap::Set(std::string_view key, BrivoValue value) {
    if (BrivoValue* existing = Find(key)) {
        *existing = std::move(value);
        return *this;
    }
    entries_.emplace_back(std::string(key), std::move(value));
    if (entries_.size() == INDEX_THRESHOLD)
        Reindex(0);
    else if (Indexed())
        index_.emplace(entries_.back().first, entries_.size() - 1);
    return *this;
}

const BrivoValue* BrivoMap::Find(std::string_view key) const {
    std::ptrdiff_t i = IndexOf(key);
    return i < 0 ? nullptr : &entries_[static_cast<std::size_t>(i)].second;
}

BrivoValue* BrivoMap::Find(std::string_view key) {
    std::ptrdiff_t i = IndexOf(key);
    return i < 0 ? nullptr : &entries_[static_cast<std::size_t>(i)].second;
}

bool BrivoMap::TryGetValue(std::string_view key, BrivoValue& value) const {
    const BrivoValue* v = Find(key);
    value = v ? *v : BrivoValue();
    return v != nullptr;
}

bool BrivoMap::Remove(std::string_view key) {
    std::ptrdiff_t at = IndexOf(key);
    if (at < 0) return false;
    if (Indexed()) index_.erase(index_.find(key));  // before the entry (key may view its text) goes
    entries_.erase(entries_.begin() + at);
    if (!Indexed())
        index_.clear();
    else
        Reindex(static_cast<std::size_t>(at));
    return true;
}

void BrivoMap::Clear() {
    index_.clear();
    entries_.clear();
}

std::vector<std::string> BrivoMap::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const Entry& e : entries_) keys.push_back(e.first);
    return keys;
}

void BrivoMap::Reserve(std::size_t n) {
    entries_.reserve(n);
    if (n >= INDEX_THRESHOLD) index_.reserve(n);
}

void BrivoMap::Reindex(std::size_t from) {
    for (std::size_t i = from; i < entries_.size(); ++i) index_.insert_or_assign(entries_[i].first, i);
}

}  // namespace Corvel
