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

BrivoMap& BrivoMap::Set(std::string_view key, BrivoValue value) {
    if (BrivoValue* existing = Find(key)) {
        *existing = std::move(value);
        return *this;
    }
    index_.emplace(std::string(key), entries_.size());
    entries_.emplace_back(std::string(key), std::move(value));
    return *this;
}

const BrivoValue* BrivoMap::Find(std::string_view key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

BrivoValue* BrivoMap::Find(std::string_view key) {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

bool BrivoMap::TryGetValue(std::string_view key, BrivoValue& value) const {
    const BrivoValue* v = Find(key);
    value = v ? *v : BrivoValue();
    return v != nullptr;
}

bool BrivoMap::Remove(std::string_view key) {
    auto it = index_.find(key);
    if (it == index_.end()) return false;
    std::size_t at = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    Reindex(at);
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
    index_.reserve(n);
}

void BrivoMap::Reindex(std::size_t from) {
    for (std::size_t i = from; i < entries_.size(); ++i) index_.find(entries_[i].first)->second = i;
}

}  // namespace Corvel
