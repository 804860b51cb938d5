#include "backend/record/BrivoObject.h"

#include "backend/record/BrivoRecordArena.h"

#include <algorithm>
#include <new>

namespace Corvel {

namespace {

struct RoomRequest {
    std::size_t entries = 0;
    BrivoRecordArena* arena = nullptr;
    void* room = nullptr;  // set by the allocation
};

// Allocates a record's shared block, from the arena when there is one, with uninitialised room
// for the requested entries after it. The request is read only while the block is allocated;
// freeing needs nothing of it (a block knows its chunk, or that it has none).
template <class T>
struct WithRoom {
    using value_type = T;
    RoomRequest* request;

    explicit WithRoom(RoomRequest* r) noexcept : request(r) {}
    template <class U>
    WithRoom(const WithRoom<U>& other) noexcept : request(other.request) {}

    T* allocate(std::size_t n) {
        constexpr std::size_t align = alignof(BrivoMap::Entry);
        const std::size_t head = (n * sizeof(T) + align - 1) / align * align;
        const std::size_t bytes = head + request->entries * sizeof(BrivoMap::Entry);
        char* block = static_cast<char*>(request->arena ? request->arena->Allocate(bytes)
                                                        : BrivoRecordArena::AllocateAlone(bytes));
        request->room = block + head;
        return reinterpret_cast<T*>(block);
    }
    void deallocate(T* p, std::size_t) noexcept { BrivoRecordArena::Free(p); }
    template <class U>
    bool operator==(const WithRoom<U>&) const noexcept {
        return true;
    }
};

}  // namespace

BrivoObjectPtr BrivoObject::CreateWithRoom(std::size_t entries, BrivoRecordArena* arena) {
    if (entries == 0 && !arena) return Create();
    RoomRequest request{entries, arena};
    auto record = std::allocate_shared<BrivoObject>(WithRoom<BrivoObject>(&request));
    record->BorrowRoom(request.room, entries);
    return record;
}

std::string BrivoObject::SafeGetString(const BrivoMap& map, std::string_view key, std::string_view defaultValue) {
    const BrivoValue* stored = map.Find(key);
    if (!stored) return std::string(defaultValue);
    if (stored->IsNull()) return {};
    std::string text;
    if (stored->ConvertTo(text)) return text;
    return std::string(defaultValue);
}

bool BrivoObject::ContentEquals(const BrivoMap* first, const BrivoMap* second) {
    if (first == second) return true;
    if (!first || !second) return false;
    if (first->Count() != second->Count()) return false;
    auto sorted = [](const BrivoMap& m) {
        std::vector<const BrivoMap::Entry*> v;
        v.reserve(m.Count());
        for (const auto& e : m) v.push_back(&e);
        std::sort(v.begin(), v.end(), [](const auto* a, const auto* b) { return a->first < b->first; });
        return v;
    };
    auto a = sorted(*first);
    auto b = sorted(*second);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i]->first != b[i]->first) return false;
        if (!BrivoValue::ContentEquals(a[i]->second, b[i]->second)) return false;
    }
    return true;
}

void BrivoObject::Dispose() {
    // A record that holds itself (directly or further down) is disposed once.
    if (disposing_) return;
    disposing_ = true;
    for (const std::string& key : Keys()) {
        const BrivoValue* v = Find(key);
        if (!v) continue;
        if (BrivoObjectPtr nested = v->AsRecord()) nested->Dispose();
    }
    Clear();
    disposing_ = false;
}

}  // namespace Corvel
