#pragma once
// The entries of a BrivoMap: a vector of (key, value) pairs whose first storage may be room that the
// map's maker allocated together with the map. The MessagePack reader makes a record and the room for
// its entries in one block (one allocation per map instead of two); once the entries outgrow that
// room they move to storage of their own, and the room is left with the block.
//
// Copies always take storage of their own. A move takes the other's own storage, or moves the
// entries out of its borrowed room (that room belongs to the other's block). Not synchronised.

#include "backend/record/BrivoValue.h"

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <utility>

namespace Corvel {

class BrivoEntryList {
public:
    using Entry = std::pair<std::string, BrivoValue>;

    BrivoEntryList() = default;
    BrivoEntryList(const BrivoEntryList& other);
    BrivoEntryList& operator=(const BrivoEntryList& other);
    BrivoEntryList(BrivoEntryList&& other) noexcept;
    BrivoEntryList& operator=(BrivoEntryList&& other) noexcept;
    ~BrivoEntryList();

    // Uses `room` (uninitialised, `capacity` entries, owned by someone else and outliving the list)
    // as the storage; only while the list has no storage yet.
    void Borrow(void* room, std::size_t capacity);

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const Entry* begin() const { return data_; }
    const Entry* end() const { return data_ + size_; }
    Entry* begin() { return data_; }
    Entry* end() { return data_ + size_; }
    Entry& operator[](std::size_t i) { return data_[i]; }
    const Entry& operator[](std::size_t i) const { return data_[i]; }
    Entry& back() { return data_[size_ - 1]; }

    void reserve(std::size_t n) {
        if (n > capacity_) Grow(n);
    }
    template <class... Args>
    Entry& emplace_back(Args&&... args) {
        if (size_ < capacity_) {
            Entry* e = ::new (static_cast<void*>(data_ + size_)) Entry(std::forward<Args>(args)...);
            ++size_;
            return *e;
        }
        // Built before the old entries move, in case the arguments refer to one of them.
        Entry made(std::forward<Args>(args)...);
        Grow(capacity_ < 4 ? 4 : capacity_ * 2);
        Entry* e = ::new (static_cast<void*>(data_ + size_)) Entry(std::move(made));
        ++size_;
        return *e;
    }
    // Removes the entry at `at`, closing the gap.
    void erase(std::size_t at);
    // Keeps the first `n` entries.
    void truncate(std::size_t n);
    void clear() { truncate(0); }

private:
    void Grow(std::size_t capacity);
    void Release();  // destroys the entries and frees owned storage

    Entry* data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
    bool owned_ = false;  // data_ was allocated by this list
};

}  // namespace Corvel
