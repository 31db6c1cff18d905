#include "sample_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace {

constexpr std::size_t BLOCK_BYTES = std::size_t(2) << 20;  // one huge page
constexpr std::size_t HEADER_BYTES = 64;                   // the block's own bookkeeping, first in it
constexpr std::size_t ALIGNMENT = 64;                      // every piece starts on a cache line
// Pieces above this get a mapping of their own, so a block wastes at most this much at its end.
constexpr std::size_t LARGEST_SHARED = BLOCK_BYTES / 4;

// AddressSanitizer watches the bounds of each allocation of its own: it is given plain ones.
#if defined(__SANITIZE_ADDRESS__)
#define OSTINADE_PLAIN_SAMPLE_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTINADE_PLAIN_SAMPLE_MEMORY 1
#endif
#endif
#ifdef OSTINADE_PLAIN_SAMPLE_MEMORY
constexpr bool USE_BLOCKS = false;
#else
constexpr bool USE_BLOCKS = true;
#endif

struct Block {
    std::size_t mapped;  // bytes of the mapping, header included
    std::size_t used;    // bytes handed out from its start, header included
    std::size_t live;    // pieces not yet given back
};

std::mutex BlockLock;
Block* Current = nullptr;  // the block new pieces are cut from

std::size_t RoundUp(std::size_t value, std::size_t step) { return (value + step - 1) / step * step; }

// A mapping that starts on a huge-page boundary, whose whole huge pages the kernel is asked to
// back as such (only a hint: with small pages it works all the same).
Block* MapBlock(std::size_t bytes) {
    const std::size_t mapped = RoundUp(bytes, 4096);
    void* raw = mmap(nullptr, mapped + BLOCK_BYTES, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const std::uintptr_t rawStart = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = RoundUp(rawStart, BLOCK_BYTES);
    const std::uintptr_t rawEnd = rawStart + mapped + BLOCK_BYTES;
    if (start > rawStart) munmap(raw, start - rawStart);
    if (rawEnd > start + mapped) munmap(reinterpret_cast<void*>(start + mapped), rawEnd - (start + mapped));
    const std::size_t whole = mapped / BLOCK_BYTES * BLOCK_BYTES;
    if (whole > 0) madvise(reinterpret_cast<void*>(start), whole, MADV_HUGEPAGE);
    return new (reinterpret_cast<void*>(start)) Block{mapped, HEADER_BYTES, 0};
}

// Every piece lies in the first BLOCK_BYTES of its mapping, whose start is block-aligned.
Block* BlockOf(void* memory) {
    return reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(memory) & ~(BLOCK_BYTES - 1));
}

void* TakePiece(Block* block, std::size_t bytes) {
    void* piece = reinterpret_cast<char*>(block) + block->used;
    block->used += bytes;
    ++block->live;
    return piece;
}

}  // namespace

void* TakeSampleMemory(std::size_t bytes) {
    if constexpr (!USE_BLOCKS) {
        if (void* memory = std::malloc(bytes > 0 ? bytes : 1)) return memory;
        throw std::bad_alloc();
    }
    bytes = RoundUp(bytes > 0 ? bytes : 1, ALIGNMENT);
    std::lock_guard<std::mutex> lock(BlockLock);
    if (bytes > LARGEST_SHARED) {
        Block* own = MapBlock(HEADER_BYTES + bytes);
        if (own == nullptr) throw std::bad_alloc();
        return TakePiece(own, bytes);
    }
    if (Current == nullptr || Current->used + bytes > Current->mapped) {
        if (Current != nullptr && Current->live == 0) {
            Current->used = HEADER_BYTES;
        } else {
            Block* fresh = MapBlock(BLOCK_BYTES);
            if (fresh == nullptr) throw std::bad_alloc();
            Current = fresh;  // the one before goes when its last piece does
        }
    }
    return TakePiece(Current, bytes);
}

void GiveSampleMemory(void* memory, std::size_t) {
    if (memory == nullptr) return;
    if constexpr (!USE_BLOCKS) {
        std::free(memory);
        return;
    }
    std::lock_guard<std::mutex> lock(BlockLock);
    Block* block = BlockOf(memory);
    if (--block->live > 0) return;
    if (block == Current) {
        block->used = HEADER_BYTES;  // empty again: the next pieces start at its beginning
        return;
    }
    munmap(block, block->mapped);
}
