#pragma once
// A shared pool of byte buffers, so that the datagram path does not allocate per packet.
//
// Rent(n) hands out a buffer whose size() is at least n (the size of its bucket: a power of two
// from MIN_BUFFER_BYTES up to MAX_POOLED_BYTES); its contents are whatever the last user left.
// Return(buffer) gives a buffer back for reuse; buffers of a size the pool does not keep, and
// buffers beyond MAX_BUFFERS_PER_BUCKET, are simply freed. Safe from any thread.

#include <array>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Corvel {

class BytePool {
public:
    static constexpr std::size_t MIN_BUFFER_BYTES = 16;
    static constexpr std::size_t MAX_POOLED_BYTES = 1 << 20;
    static constexpr std::size_t MAX_BUFFERS_PER_BUCKET = 64;

    BytePool() = default;
    BytePool(const BytePool&) = delete;
    BytePool& operator=(const BytePool&) = delete;

    std::vector<std::uint8_t> Rent(std::size_t minSize);
    void Return(std::vector<std::uint8_t> buffer);

    // Buffers waiting for reuse (for tests).
    std::size_t PooledCount() const;

    static BytePool& Shared();

private:
    static constexpr std::size_t BUCKETS = 17;  // 16 B .. 1 MiB
    static std::size_t BucketOf(std::size_t size);

    mutable std::mutex mutex_;
    std::array<std::vector<std::vector<std::uint8_t>>, BUCKETS> buckets_;
};

}  // namespace Corvel
