/*
 * Checks the pool's bucket rounding, reuse, refusal of odd sizes and use from several threads. The
 * first three tests each build a pool of their own, so their counts start at zero; the last one
 * works on the process-wide pool.
 */
#include "platform/runtime/BytePool.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using Corvel::BytePool;

TEST(BytePoolTest, RentGivesAtLeastTheAskedSize) {
    struct Case {
        std::size_t asked, expected;
    };
    const Case cases[] = {
        {0, 16}, {1, 16}, {16, 16}, {17, 32}, {1400, 2048}, {BytePool::MAX_POOLED_BYTES, BytePool::MAX_POOLED_BYTES},
        {BytePool::MAX_POOLED_BYTES + 1, BytePool::MAX_POOLED_BYTES + 1},  // beyond the pool: exact, unpooled
    };
    BytePool pool;
    for (const auto& c : cases) EXPECT_EQ(pool.Rent(c.asked).size(), c.expected) << "asked " << c.asked;
}

TEST(BytePoolTest, ReturnedBufferIsReusedEvenWhenShrunk) {
    BytePool pool;
    auto a = pool.Rent(1000);
    // Moving a vector keeps its storage, so this address identifies the buffer when it comes back
    // from the pool.
    const auto* data = a.data();
    a.resize(10);  // the caller trimmed it to its payload
    pool.Return(std::move(a));
    EXPECT_EQ(pool.PooledCount(), 1u);
    // 1000 and 600 both round up to the 1024-byte bucket, and Return restored the size that the
    // trim had cut to 10.
    auto b = pool.Rent(600);
    EXPECT_EQ(b.data(), data);
    EXPECT_EQ(b.size(), 1024u);
    EXPECT_EQ(pool.PooledCount(), 0u);
    // A different bucket is not served from it.
    pool.Return(std::move(b));
    // The 1024-byte buffer is still alive in the pool at this point, so a fresh 2048-byte
    // allocation cannot share its address.
    EXPECT_NE(pool.Rent(2000).data(), data);
}

TEST(BytePoolTest, ForeignOrSurplusBuffersAreNotKept) {
    BytePool pool;
    pool.Return(std::vector<std::uint8_t>(100));  // not a bucket size
    // An empty vector has no capacity, which is below the smallest bucket.
    pool.Return({});
    pool.Return(std::vector<std::uint8_t>(BytePool::MAX_POOLED_BYTES * 2));
    EXPECT_EQ(pool.PooledCount(), 0u);
    // 69 buffers are offered to the 64-byte bucket, and the last five are dropped.
    for (std::size_t i = 0; i < BytePool::MAX_BUFFERS_PER_BUCKET + 5; ++i) pool.Return(std::vector<std::uint8_t>(64));
    EXPECT_EQ(pool.PooledCount(), BytePool::MAX_BUFFERS_PER_BUCKET);
}

TEST(BytePoolTest, RentAndReturnFromThreads) {
    BytePool& pool = BytePool::Shared();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&pool, t] {
            for (int i = 0; i < 500; ++i) {
                auto buffer = pool.Rent(static_cast<std::size_t>(32 + i % 700));
                buffer[0] = static_cast<std::uint8_t>(t);
                pool.Return(std::move(buffer));
            }
        });
    }
    for (auto& th : threads) th.join();
    // Each thread holds one buffer at a time, and a new one is allocated only when its bucket is
    // empty, so four threads add at most four buffers per bucket.
    EXPECT_LE(pool.PooledCount(), 4u * 7u);  // at most one per thread per bucket touched
}
