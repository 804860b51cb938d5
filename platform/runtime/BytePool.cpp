#include "platform/runtime/BytePool.h"

namespace Corvel {

std::size_t BytePool::BucketOf(std::size_t size) {
    std::size_t bucket = 0;
    for (std::size_t s = MIN_BUFFER_BYTES; s < size; s <<= 1) ++bucket;
    return bucket;
}

std::vector<std::uint8_t> BytePool::Rent(std::size_t minSize) {
    if (minSize > MAX_POOLED_BYTES) return std::vector<std::uint8_t>(minSize);
    auto bucket = BucketOf(minSize);
    {
        std::lock_guard lock(mutex_);
        auto& free = buckets_[bucket];
        if (!free.empty()) {
            auto buffer = std::move(free.back());
            free.pop_back();
            return buffer;
        }
    }
    return std::vector<std::uint8_t>(MIN_BUFFER_BYTES << bucket);
}

void BytePool::Return(std::vector<std::uint8_t> buffer) {
    // Only buffers that are exactly a bucket's size come back; a caller may have shrunk size()
    // to its payload, so the capacity is what counts.
    auto capacity = buffer.capacity();
    if (capacity < MIN_BUFFER_BYTES || capacity > MAX_POOLED_BYTES) return;
    auto bucket = BucketOf(capacity);
    if ((MIN_BUFFER_BYTES << bucket) != capacity) return;
    buffer.resize(capacity);
    std::lock_guard lock(mutex_);
    auto& free = buckets_[bucket];
    if (free.size() < MAX_BUFFERS_PER_BUCKET) free.push_back(std::move(buffer));
}

std::size_t BytePool::PooledCount() const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (auto& b : buckets_) n += b.size();
    return n;
}

BytePool& BytePool::Shared() {
    // Never destroyed: pool tasks still sending while the process exits give their buffers back
    // after static destructors have run.
    static BytePool* const pool = new BytePool;
    return *pool;
}

}  // namespace Corvel
