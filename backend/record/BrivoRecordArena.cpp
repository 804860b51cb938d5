/*
 * Hands out blocks for records, cutting them from shared chunks once the first few have been
 * allocated alone. A header word in front of each block leads Free back to its chunk, so no arena
 * is needed to free one. The chunk's atomic count settles whether the last Free or Retire deletes
 * it.
 */
#include "backend/record/BrivoRecordArena.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <new>

namespace Corvel {

namespace {
constexpr std::size_t kAlign = alignof(std::max_align_t);
// Rounds up to a multiple of kAlign: with 16, 17 becomes 32 and 16 stays 16.
constexpr std::size_t RoundUp(std::size_t n) { return (n + kAlign - 1) / kAlign * kAlign; }
// Until the arena retires a chunk its count holds this much more than the blocks still in use, so
// no early Free can bring it to zero.
constexpr std::uint64_t kHeld = std::uint64_t{1} << 62;
}  // namespace

struct BrivoRecordArena::Chunk {
    std::atomic<std::uint64_t> live{kHeld};
};

namespace {
// Each block is preceded by one aligned word: its chunk, or null for a block allocated alone.
constexpr std::size_t kHeader = RoundUp(sizeof(void*));
constexpr std::size_t kChunkHeader = RoundUp(sizeof(std::atomic<std::uint64_t>));
}  // namespace

BrivoRecordArena::~BrivoRecordArena() { Retire(); }

void* BrivoRecordArena::AllocateAlone(std::size_t bytes) {
    char* at = static_cast<char*>(::operator new(kHeader + bytes));
    *reinterpret_cast<Chunk**>(at) = nullptr;
    return at + kHeader;
}

void* BrivoRecordArena::Allocate(std::size_t bytes) {
    // Oversized blocks raise alone_ too, so they use up part of the first BLOCKS_ALONE.
    if (alone_ < BLOCKS_ALONE || bytes > MAX_BLOCK_BYTES) {
        ++alone_;
        return AllocateAlone(bytes);
    }
    const std::size_t need = kHeader + RoundUp(bytes);
    char* at = nullptr;
    Chunk* chunk = nullptr;
    {
        if (!current_ || static_cast<std::size_t>(end_ - next_) < need) {
            Retire();
            // A block larger than the planned chunk still fits, because the chunk grows to header
            // plus need.
            const std::size_t size = std::max(nextChunkBytes_, kChunkHeader + need);
            char* raw = static_cast<char*>(::operator new(size));
            current_ = ::new (raw) Chunk();
            next_ = raw + kChunkHeader;
            end_ = raw + size;
            cut_ = 0;
            nextChunkBytes_ = std::min(nextChunkBytes_ * 2, MAX_CHUNK_BYTES);
        }
        at = next_;
        next_ += need;
        ++cut_;
        chunk = current_;
    }
    *reinterpret_cast<Chunk**>(at) = chunk;
    return at + kHeader;
}

void BrivoRecordArena::Free(void* block) noexcept {
    char* at = static_cast<char*>(block) - kHeader;
    Chunk* chunk = *reinterpret_cast<Chunk**>(at);
    if (!chunk) {
        ::operator delete(at);
        return;
    }
    if (chunk->live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        chunk->~Chunk();
        ::operator delete(static_cast<void*>(chunk));
    }
}

void BrivoRecordArena::Retire() noexcept {
    if (!current_) return;
    // With 3 blocks cut and 1 freed, live is kHeld - 1, and subtracting kHeld - 3 leaves 2, the
    // blocks in use. If all 3 are freed, live equals release and the chunk is deleted here.
    const std::uint64_t release = kHeld - cut_;
    if (current_->live.fetch_sub(release, std::memory_order_acq_rel) == release) {
        current_->~Chunk();
        ::operator delete(static_cast<void*>(current_));
    }
    current_ = nullptr;
    next_ = end_ = nullptr;
}

}  // namespace Corvel
