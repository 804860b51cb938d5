#pragma once
// An insertion-ordered map from string keys to BrivoValues: the base of BrivoObject, and on its own
// the "plain map" kind (nested objects of the standard JSON parser are plain maps, not records).
//
// Enumeration is in insertion order; assigning to an existing key keeps the key's place; Remove
// closes the gap. Small maps (most messages) are searched linearly; from INDEX_THRESHOLD entries on a
// hash index is kept. Not synchronised: one thread at a time.

#include "backend/record/BrivoEntryList.h"
#include "backend/record/BrivoValue.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Corvel {

class BrivoMap {
public:
    using Entry = BrivoEntryList::Entry;
    using const_iterator = const Entry*;
    // Entry count from which lookups go through a hash index.
    static constexpr std::size_t INDEX_THRESHOLD = 16;

    BrivoMap() = default;
    BrivoMap(std::initializer_list<Entry> entries);
    // Copies and moves take the entries only: whether the map is a record stays its own.
    BrivoMap(const BrivoMap& other);
    BrivoMap& operator=(const BrivoMap& other);
    BrivoMap(BrivoMap&& other) noexcept : entries_(std::move(other.entries_)), index_(std::move(other.index_)) {}
    BrivoMap& operator=(BrivoMap&& other) noexcept {
        entries_ = std::move(other.entries_);
        index_ = std::move(other.index_);
        return *this;
    }
    // Not virtual: maps are held by shared_ptr, whose deleter is the made type's (no vtable, so
    // an empty record costs a few words).
    ~BrivoMap() = default;

    // True for a BrivoObject (the record kind), false for a plain map.
    bool IsRecord() const { return isRecord_; }

    static BrivoMapPtr Create() { return std::make_shared<BrivoMap>(); }
    static BrivoMapPtr Create(std::initializer_list<Entry> entries) { return std::make_shared<BrivoMap>(entries); }

    // Read: the value, or a null value when the key is missing (nothing is inserted).
    const BrivoValue& operator[](std::string_view key) const;
    // Write: adds the key or replaces its value (keeping its place). Returns *this for chaining.
    BrivoMap& Set(std::string_view key, BrivoValue value);

    // The value for key, or nullptr when the key is missing.
    const BrivoValue* Find(std::string_view key) const;
    BrivoValue* Find(std::string_view key);
    bool ContainsKey(std::string_view key) const { return Find(key) != nullptr; }
    // The base map's TryGetValue: copies the stored value (no conversion).
    bool TryGetValue(std::string_view key, BrivoValue& value) const;
    bool Remove(std::string_view key);
    void Clear();

    std::size_t Count() const { return entries_.size(); }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    std::vector<std::string> Keys() const;
    void Reserve(std::size_t n);

    // A small hash of a key's length, first and last character: keys of one map nearly always
    // differ in it.
    static std::uint16_t KeyHint(std::string_view key) {
        if (key.empty()) return 0;
        return static_cast<std::uint16_t>(key.size() * 0x9E37u + static_cast<unsigned char>(key.front()) * 31u +
                                          static_cast<unsigned char>(key.back()));
    }
    // Tells a decoder cheaply that the keys it appended are all different: Add each key as read;
    // Distinct() true means no two can be equal (false may be a false alarm).
    class DistinctKeys {
    public:
        void Add(std::string_view key) {
            const std::uint64_t bit = std::uint64_t{1} << (KeyHint(key) & 63u);
            clash_ |= (seen_ & bit) != 0;
            seen_ |= bit;
        }
        bool Distinct() const { return !clash_; }

    private:
        std::uint64_t seen_ = 0;
        bool clash_ = false;
    };

    // Decoder fast path: AppendEntry adds without looking for the key; EndAppend then folds
    // repeated keys as Set would have (first place, last value), unless the decoder knows that the
    // keys are distinct. Nothing may read the map between the first AppendEntry and EndAppend.
    // `value` is a BrivoValue or anything that converts to one (built in the entry's own slot).
    template <class V>
    void AppendEntry(std::string key, V&& value) {
        entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(std::move(key)),
                              std::forward_as_tuple(std::forward<V>(value)));
    }
    template <class V>
    void AppendEntry(std::string_view key, V&& value) {
        entries_.emplace_back(std::piecewise_construct, std::forward_as_tuple(key),
                              std::forward_as_tuple(std::forward<V>(value)));
    }
    void EndAppend(bool keysDistinct = false);

    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    const BrivoEntryList& Entries() const { return entries_; }

protected:
    // Lets the entries start in `room` (see BrivoEntryList::Borrow); only while the map is empty.
    void BorrowRoom(void* room, std::size_t capacity) { entries_.Borrow(room, capacity); }

    bool isRecord_ = false;   // set by BrivoObject
    bool disposing_ = false;  // BrivoObject::Dispose is under way

private:
    void Reindex(std::size_t from);
    std::ptrdiff_t IndexOf(std::string_view key) const;
    bool Indexed() const { return entries_.size() >= INDEX_THRESHOLD; }

    BrivoEntryList entries_;
    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view k) const noexcept { return std::hash<std::string_view>{}(k); }
    };
    using Index = std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>>;
    std::unique_ptr<Index> index_;  // key -> entries_ index; only while Indexed()
};

}  // namespace Corvel
