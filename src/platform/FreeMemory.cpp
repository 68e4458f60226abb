#include "platform/FreeMemory.h"

#include "platform/Processors.h"

#include <malloc.h>

namespace platform {

void ReleaseFreedMemory() { malloc_trim(0); }

void LimitHeapsToProcessors() { mallopt(M_ARENA_MAX, UsableProcessorCount()); }

} // namespace platform
