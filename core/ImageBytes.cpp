/*
 * Asks madvise for huge pages where MADV_HUGEPAGE exists, ignoring failure as harmless.
 */
#include "core/ImageBytes.h"

#include <sys/mman.h>

namespace rom {

void adviseHugePages(void* block, std::size_t size) noexcept
{
#ifdef MADV_HUGEPAGE
    ::madvise(block, size, MADV_HUGEPAGE);
#else
    (void)block;
    (void)size;
#endif
}

} // namespace rom
