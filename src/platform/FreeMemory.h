#pragma once

// How the process's heap gives memory back. The allocator keeps what a burst of short-lived
// allocations (the start-up load) freed, and by default opens eight heaps per processor, one for
// each thread that allocates, each holding memory of its own.

namespace platform {

// Hands memory the process has freed back to the system, also from the middle of the heap.
void ReleaseFreedMemory();

// One heap per processor the process may run on. Call first in main, before any thread starts.
void LimitHeapsToProcessors();

} // namespace platform
