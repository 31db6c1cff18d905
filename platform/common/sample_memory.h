// Memory for the frames of sounds. Start-up touches megabytes of frames for the first time, and
// the kernel charges every fresh 4 KiB page on its own, which on some machines costs more than
// decoding the files. So frames are laid side by side in blocks of one huge page (2 MiB) that the
// kernel may back as a whole; a block goes back to the system when the last frames in it are
// freed. Any thread may take and give back memory.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

// Throws std::bad_alloc when no memory can be had.
void* TakeSampleMemory(std::size_t bytes);
void GiveSampleMemory(void* memory, std::size_t bytes);

template <class T>
struct SampleAllocator {
    using value_type = T;
    SampleAllocator() = default;
    template <class U>
    SampleAllocator(const SampleAllocator<U>&) {}
    T* allocate(std::size_t count) { return static_cast<T*>(TakeSampleMemory(count * sizeof(T))); }
    void deallocate(T* memory, std::size_t count) { GiveSampleMemory(memory, count * sizeof(T)); }
    template <class U>
    bool operator==(const SampleAllocator<U>&) const {
        return true;
    }
};

using SampleFrames = std::vector<float, SampleAllocator<float>>;  // interleaved frames of a sound
