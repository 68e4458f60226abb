#include "platform/FreeMemory.h"

#include <malloc.h>

namespace platform {

void ReleaseFreedMemory() { malloc_trim(0); }

void GiveLargeBlocksBackWhenFreed()
{
    constexpr int kLargeBlock = 4 << 20;
    mallopt(M_MMAP_THRESHOLD, kLargeBlock);
    mallopt(M_TRIM_THRESHOLD, kLargeBlock);
}

} // namespace platform
