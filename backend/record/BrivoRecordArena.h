#pragma once
// Memory for the records of one decoded message. The first BLOCKS_ALONE blocks are allocated each on
// its own (a small message costs what it did without an arena); later ones are cut from chunks that
// grow from FIRST_CHUNK_BYTES to MAX_CHUNK_BYTES, so that a message of many small maps costs a few
// allocations instead of one per map. A chunk is freed once the arena has moved past it and every block cut from
// it is freed, on whichever thread frees the last one; until then a record that lives on keeps its
// chunk (at most MAX_CHUNK_BYTES) allocated.
//
// Threads: one thread cuts blocks (the decoder's); Free may come from any thread.

#include <cstddef>

namespace Corvel {

class BrivoRecordArena {
public:
    static constexpr std::size_t BLOCKS_ALONE = 4;
    static constexpr std::size_t FIRST_CHUNK_BYTES = 4096;
    static constexpr std::size_t MAX_CHUNK_BYTES = 64 * 1024;
    // Blocks larger than this are not cut from a chunk.
    static constexpr std::size_t MAX_BLOCK_BYTES = MAX_CHUNK_BYTES / 4;

    BrivoRecordArena() = default;
    BrivoRecordArena(const BrivoRecordArena&) = delete;
    BrivoRecordArena& operator=(const BrivoRecordArena&) = delete;
    ~BrivoRecordArena();

    // `bytes` of storage aligned for any object, from a chunk when the block is small enough,
    // else allocated alone. Either way it goes back through Free.
    void* Allocate(std::size_t bytes);
    // A block of its own, without an arena, that goes back through Free as well.
    static void* AllocateAlone(std::size_t bytes);
    // Frees a block that Allocate or AllocateAlone gave (from any arena, on any thread).
    static void Free(void* block) noexcept;

private:
    struct Chunk;
    void Retire() noexcept;

    Chunk* current_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    std::size_t cut_ = 0;  // blocks cut from current_
    std::size_t alone_ = 0;  // blocks allocated alone so far
    std::size_t nextChunkBytes_ = FIRST_CHUNK_BYTES;
};

}  // namespace Corvel
