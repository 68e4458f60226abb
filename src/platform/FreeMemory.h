#pragma once

// Hands memory the process has freed back to the system, also from the middle of the heap: after
// a burst of short-lived allocations (the start-up load) the allocator would keep it otherwise.

namespace platform {

void ReleaseFreedMemory();

// From now on, on every thread, a block of 4 MiB or more is mapped on its own and given back to
// the system as soon as it is freed, and a thread's heap gives back what it has free at its end
// past 4 MiB: the allocator would otherwise keep large blocks a worker thread freed (a decoded
// picture) resident for that thread, beyond any bound on what is live.
void GiveLargeBlocksBackWhenFreed();

} // namespace platform
