/*
 * Sets the limits of glibc's malloc and trims its heap on request.
 */
#include "platform/FreeMemory.h"

#include <malloc.h>

namespace platform {

void ReleaseFreedMemory() { malloc_trim(0); }

void ReuseFreedBlocksAcrossThreads()
{
    constexpr int kMappedBlock = 32 << 20;
    constexpr int kKeptTop = 128 << 20;
    mallopt(M_ARENA_MAX, 1);
    // Setting a threshold explicitly also stops glibc from adjusting it at run time.
    mallopt(M_MMAP_THRESHOLD, kMappedBlock);
    mallopt(M_TRIM_THRESHOLD, kKeptTop);
}

} // namespace platform
