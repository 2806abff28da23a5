#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

namespace rom {

// Where an image's bytes live. A load fills them from the file at once, so
// they are not cleared first; and an image of megabytes asks the system for
// huge pages where it has them: 8 MiB in fresh 4 KiB pages costs some two
// thousand page faults, more than reading the file itself.
template <typename T>
class ImageAllocator {
public:
    using value_type = T;

    ImageAllocator() = default;
    template <typename U>
    ImageAllocator(const ImageAllocator<U>&) noexcept
    {
    }

    T* allocate(std::size_t count);
    void deallocate(T* block, std::size_t count) noexcept
    {
        if (count * sizeof(T) >= kHugePage) {
            ::operator delete(block, std::align_val_t{kHugePage});
        } else {
            ::operator delete(block);
        }
    }

    // Left uninitialised, as the read that follows fills them.
    template <typename U>
    void construct(U* at) noexcept
    {
        ::new (static_cast<void*>(at)) U;
    }
    template <typename U, typename... Arguments>
    void construct(U* at, Arguments&&... arguments)
    {
        ::new (static_cast<void*>(at)) U(std::forward<Arguments>(arguments)...);
    }

    template <typename U>
    bool operator==(const ImageAllocator<U>&) const noexcept
    {
        return true;
    }

    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
};

// Asks for huge pages for a block aligned to one; mere advice, which a system
// without them ignores.
void adviseHugePages(void* block, std::size_t size) noexcept;

template <typename T>
T* ImageAllocator<T>::allocate(std::size_t count)
{
    const std::size_t size = count * sizeof(T);
    if (size < kHugePage) return static_cast<T*>(::operator new(size));
    void* block = ::operator new(size, std::align_val_t{kHugePage});
    rom::adviseHugePages(block, size);
    return static_cast<T*>(block);
}

using ImageBytes = std::vector<std::uint8_t, ImageAllocator<std::uint8_t>>;

} // namespace rom
