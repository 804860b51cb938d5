/*
 * Keeps the entries in a list in insertion order and, from INDEX_THRESHOLD entries on, a hash
 * index from key to list position. Lookups go through IndexOf, which picks the index or a linear
 * search by size. Set, Remove and EndAppend therefore have to leave the index matching the list
 * whenever the map is that large.
 */
#include "backend/record/BrivoMap.h"

namespace Corvel {

namespace {
// One shared null, so that operator[] can return a reference for a missing key without inserting
// it.
const BrivoValue kNullValue;
}

BrivoMap::BrivoMap(const BrivoMap& other) : entries_(other.entries_) {
    if (Indexed()) Reindex(0);
}

BrivoMap& BrivoMap::operator=(const BrivoMap& other) {
    if (this == &other) return *this;
    entries_ = other.entries_;
    // Reindex adds and overwrites but does not delete, so keys of the old contents have to go
    // first.
    index_.reset();
    if (Indexed()) Reindex(0);
    return *this;
}

BrivoMap::BrivoMap(std::initializer_list<Entry> entries) {
    Reserve(entries.size());
    // Going through Set folds repeated keys: the first place is kept and the last value wins.
    for (const Entry& e : entries) Set(e.first, e.second);
}

const BrivoValue& BrivoMap::operator[](std::string_view key) const {
    const BrivoValue* v = Find(key);
    return v ? *v : kNullValue;
}

std::ptrdiff_t BrivoMap::IndexOf(std::string_view key) const {
    if (Indexed()) {
        auto it = index_->find(key);
        return it == index_->end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
    }
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].first == key) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

BrivoMap& BrivoMap::Set(std::string_view key, BrivoValue value) {
    // Replacing a value moves no entry, so the index stays right as it is.
    if (BrivoValue* existing = Find(key)) {
        *existing = std::move(value);
        return *this;
    }
    entries_.emplace_back(std::string(key), std::move(value));
    // The 16th entry builds the index for the whole list; the 17th just adds its own key with
    // position 16.
    if (entries_.size() == INDEX_THRESHOLD)
        Reindex(0);
    else if (Indexed())
        index_->emplace(entries_.back().first, entries_.size() - 1);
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
    // On a miss the output is overwritten with a null value, so the caller's old value does not
    // survive.
    value = v ? *v : BrivoValue();
    return v != nullptr;
}

bool BrivoMap::Remove(std::string_view key) {
    std::ptrdiff_t at = IndexOf(key);
    if (at < 0) return false;
    if (Indexed()) index_->erase(index_->find(key));  // before the entry (key may view its text) goes
    entries_.erase(static_cast<std::size_t>(at));
    // Going from 16 entries to 15 drops the index. Above that, the entries behind the gap have
    // moved down by one and their positions are written again.
    if (!Indexed())
        index_.reset();
    else
        Reindex(static_cast<std::size_t>(at));
    return true;
}

void BrivoMap::Clear() {
    index_.reset();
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
    if (n >= INDEX_THRESHOLD) {
        // The index may exist early and empty; lookups do not use it until the map reaches the
        // threshold.
        if (!index_) index_ = std::make_unique<Index>();
        index_->reserve(n);
    }
}

void BrivoMap::Reindex(std::size_t from) {
    if (!index_) index_ = std::make_unique<Index>();
    for (std::size_t i = from; i < entries_.size(); ++i) index_->insert_or_assign(entries_[i].first, i);
}

void BrivoMap::EndAppend(bool keysDistinct) {
    const std::size_t n = entries_.size();
    // Fewer than two entries cannot repeat a key. Distinct keys end the work just for small maps,
    // since a larger one still needs its index.
    if (n < 2 || (keysDistinct && n < INDEX_THRESHOLD)) return;
    // Where a key repeats, the first entry takes the last value and the later ones go.
    std::vector<bool> repeated;
    if (n < INDEX_THRESHOLD) {
        // The texts are compared only where the hints match.
        std::uint16_t hint[INDEX_THRESHOLD];
        DistinctKeys keys;
        for (std::size_t i = 0; i < n; ++i) {
            hint[i] = KeyHint(entries_[i].first);
            keys.Add(entries_[i].first);
        }
        // A clash may be a false alarm, so the pairs are compared below before anything is folded.
        if (keys.Distinct()) return;
        for (std::size_t i = 1; i < n; ++i)
            for (std::size_t j = 0; j < i; ++j)
                if (hint[j] == hint[i] && entries_[j].first == entries_[i].first) {
                    if (repeated.empty()) repeated.assign(n, false);
                    if (!repeated[j]) {
                        // For a=1, b=2, a=3 the first a takes the 3 and the third entry is marked,
                        // which leaves a=3, b=2. Later repeats overwrite it in turn, so the last
                        // value wins.
                        entries_[j].second = std::move(entries_[i].second);
                        repeated[i] = true;
                        break;
                    }
                }
    } else {
        if (!index_) index_ = std::make_unique<Index>();
        index_->clear();
        index_->reserve(n);
        for (std::size_t i = 0; i < n; ++i) {
            // try_emplace keeps the position already there, so a repeated key leads back to its
            // first entry.
            auto [it, added] = index_->try_emplace(entries_[i].first, i);
            if (added) continue;
            entries_[it->second].second = std::move(entries_[i].second);
            if (repeated.empty()) repeated.assign(n, false);
            repeated[i] = true;
        }
    }
    // With no repeats the list is unchanged, and for a large map the index just built is already
    // complete.
    if (repeated.empty()) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (!repeated[i]) {
            // Closes the gaps in order; the check avoids moving an entry onto itself.
            if (kept != i) entries_[kept] = std::move(entries_[i]);
            ++kept;
        }
    entries_.truncate(kept);
    // Positions have shifted, so the index is built anew. If 16 entries shrink to 15, the map goes
    // without one.
    index_.reset();
    if (Indexed()) Reindex(0);
}

}  // namespace Corvel
