/*
 * Manages the storage behind the entry list by hand: raw memory is allocated, entries are built in
 * place, and size_ counts those alive. Storage is either owned or borrowed, and owned_ decides
 * whether it is freed and whether a move may take the pointer.
 */
#include "backend/record/BrivoEntryList.h"

#include <algorithm>
#include <memory>

namespace Corvel {

BrivoEntryList::BrivoEntryList(const BrivoEntryList& other) {
    if (other.empty()) return;
    Grow(other.size_);
    std::uninitialized_copy(other.begin(), other.end(), data_);
    size_ = other.size_;
}

BrivoEntryList& BrivoEntryList::operator=(const BrivoEntryList& other) {
    if (this == &other) return *this;
    // The copy is finished before this list is touched, so a failed allocation leaves the old
    // entries intact. The move that follows takes over the copy's storage.
    BrivoEntryList copy(other);
    *this = std::move(copy);
    return *this;
}

BrivoEntryList::BrivoEntryList(BrivoEntryList&& other) noexcept { *this = std::move(other); }

BrivoEntryList& BrivoEntryList::operator=(BrivoEntryList&& other) noexcept {
    if (this == &other) return *this;
    // Leaves no storage and a size of 0, so the Grow below has no old entries to move.
    Release();
    if (other.owned_) {
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        owned_ = std::exchange(other.owned_, false);
        return *this;
    }
    // Borrowed room stays with its owner: the entries move out of it. (Only an allocation failure
    // could throw here, which ends the program as any failed allocation does.)
    if (!other.empty()) {
        Grow(other.size_);
        for (std::uint32_t i = 0; i < other.size_; ++i)
            ::new (static_cast<void*>(data_ + i)) Entry(std::move(other.data_[i]));
        size_ = other.size_;
        // Destroys the moved-from entries but keeps the borrowed room attached, ready for reuse.
        other.clear();
    }
    return *this;
}

BrivoEntryList::~BrivoEntryList() { Release(); }

void BrivoEntryList::Borrow(void* room, std::size_t capacity) {
    if (data_ || capacity == 0) return;
    data_ = static_cast<Entry*>(room);
    capacity_ = static_cast<std::uint32_t>(capacity);
    owned_ = false;
}

void BrivoEntryList::erase(std::size_t at) {
    // Shifts the later entries down by one and drops the last slot: erasing 1 from a, b, c leaves
    // a, c. The index must be below size_.
    std::move(data_ + at + 1, data_ + size_, data_ + at);
    truncate(size_ - 1);
}

void BrivoEntryList::truncate(std::size_t n) {
    while (size_ > n) data_[--size_].~Entry();
}

// The capacity must be at least size_, since the live entries all move across. Borrowed room is
// left behind without being freed.
void BrivoEntryList::Grow(std::size_t capacity) {
    Entry* fresh = std::allocator<Entry>().allocate(capacity);
    for (std::uint32_t i = 0; i < size_; ++i) {
        ::new (static_cast<void*>(fresh + i)) Entry(std::move(data_[i]));
        data_[i].~Entry();
    }
    if (owned_) std::allocator<Entry>().deallocate(data_, capacity_);
    data_ = fresh;
    capacity_ = static_cast<std::uint32_t>(capacity);
    owned_ = true;
}

void BrivoEntryList::Release() {
    clear();
    // Must come before capacity_ is cleared, because deallocate needs the count that was
    // allocated.
    if (owned_) std::allocator<Entry>().deallocate(data_, capacity_);
    data_ = nullptr;
    capacity_ = 0;
    owned_ = false;
}

}  // namespace Corvel
