#include "sample_memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>

namespace {

constexpr std::size_t BlockBytes = std::size_t(2) << 20;  // one huge page
constexpr std::size_t HeaderBytes = 64;                   // the block's own bookkeeping, first in it
constexpr std::size_t Alignment = 64;                     // every piece starts on a cache line
// Pieces above this get a mapping of their own, so a block wastes at most this much at its end.
constexpr std::size_t LargestShared = BlockBytes / 4;

// AddressSanitizer watches the bounds of each allocation of its own: it is given plain ones.
#if defined(__SANITIZE_ADDRESS__)
#define OSTINADE_PLAIN_SAMPLE_MEMORY 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSTINADE_PLAIN_SAMPLE_MEMORY 1
#endif
#endif
#ifdef OSTINADE_PLAIN_SAMPLE_MEMORY
constexpr bool UseBlocks = false;
#else
constexpr bool UseBlocks = true;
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
    void* raw = mmap(nullptr, mapped + BlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    const std::uintptr_t rawStart = reinterpret_cast<std::uintptr_t>(raw);
    const std::uintptr_t start = RoundUp(rawStart, BlockBytes);
    const std::uintptr_t rawEnd = rawStart + mapped + BlockBytes;
    if (start > rawStart) munmap(raw, start - rawStart);
    if (rawEnd > start + mapped) munmap(reinterpret_cast<void*>(start + mapped), rawEnd - (start + mapped));
    const std::size_t whole = mapped / BlockBytes * BlockBytes;
    if (whole > 0) madvise(reinterpret_cast<void*>(start), whole, MADV_HUGEPAGE);
    return new (reinterpret_cast<void*>(start)) Block{mapped, HeaderBytes, 0};
}

// Every piece lies in the first BlockBytes of its mapping, whose start is block-aligned.
Block* BlockOf(void* memory) {
    return reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(memory) & ~(BlockBytes - 1));
}

void* TakePiece(Block* block, std::size_t bytes) {
    void* piece = reinterpret_cast<char*>(block) + block->used;
    block->used += bytes;
    ++block->live;
    return piece;
}

}  // namespace

void* TakeSampleMemory(std::size_t bytes) {
    if constexpr (!UseBlocks) {
        if (void* memory = std::malloc(bytes > 0 ? bytes : 1)) return memory;
        throw std::bad_alloc();
    }
    bytes = RoundUp(bytes > 0 ? bytes : 1, Alignment);
    std::lock_guard<std::mutex> lock(BlockLock);
    if (bytes > LargestShared) {
        Block* own = MapBlock(HeaderBytes + bytes);
        if (own == nullptr) throw std::bad_alloc();
        return TakePiece(own, bytes);
    }
    if (Current == nullptr || Current->used + bytes > Current->mapped) {
        if (Current != nullptr && Current->live == 0) {
            Current->used = HeaderBytes;
        } else {
            Block* fresh = MapBlock(BlockBytes);
            if (fresh == nullptr) throw std::bad_alloc();
            Current = fresh;  // the one before goes when its last piece does
        }
    }
    return TakePiece(Current, bytes);
}

void GiveSampleMemory(void* memory, std::size_t) {
    if (memory == nullptr) return;
    if constexpr (!UseBlocks) {
        std::free(memory);
        return;
    }
    std::lock_guard<std::mutex> lock(BlockLock);
    Block* block = BlockOf(memory);
    if (--block->live > 0) return;
    if (block == Current) {
        block->used = HeaderBytes;  // empty again: the next pieces start at its beginning
        return;
    }
    munmap(block, block->mapped);
}
