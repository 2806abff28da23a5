/*
 * Replaces the program's global new and delete with versions that count the heap bytes held and
 * their highest total. Allocation adds a block's usable size and release subtracts the same
 * figure, so the two cancel out. Memory taken straight from malloc is not counted.
 */
#include "bench/HeapCounter.h"

#include <cstdlib>
#include <new>

#include <malloc.h>

namespace {

std::size_t inUse = 0;
std::size_t peak = 0;

void* allocate(std::size_t size)
{
    // new must return a non-null pointer even for zero bytes, while malloc(0) may return null,
    // which would pass for a failure below.
    void* block = std::malloc(size == 0 ? 1 : size);
    if (!block) throw std::bad_alloc();
    inUse += ::malloc_usable_size(block);
    if (inUse > peak) peak = inUse;
    return block;
}

void release(void* block) noexcept
{
    if (!block) return;
    // Asked of the block itself, before it is freed, since plain delete is given no size.
    inUse -= ::malloc_usable_size(block);
    std::free(block);
}

// The images' large blocks are aligned to a huge page (core/ImageBytes.h).
void* allocateAligned(std::size_t size, std::align_val_t alignment)
{
    void* block = nullptr;
    if (::posix_memalign(&block, static_cast<std::size_t>(alignment), size == 0 ? 1 : size) != 0) {
        throw std::bad_alloc();
    }
    inUse += ::malloc_usable_size(block);
    if (inUse > peak) peak = inUse;
    return block;
}

} // namespace

namespace bench {

std::size_t heapInUse() { return inUse; }
std::size_t heapPeak() { return peak; }
// The peak restarts at the bytes still held, not at zero, so a caller subtracts heapInUse to get
// the rise.
void resetHeapPeak() { peak = inUse; }

} // namespace bench

// The benchmarks run on one thread, so plain counters do.
void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { release(block); }
void operator delete[](void* block) noexcept { release(block); }
void operator delete(void* block, std::size_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t) noexcept { release(block); }
void* operator new(std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment) { return allocateAligned(size, alignment); }
// free also takes blocks from posix_memalign, so the alignment is not needed here.
void operator delete(void* block, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::align_val_t) noexcept { release(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { release(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { release(block); }
