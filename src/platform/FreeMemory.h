#pragma once

// Hands memory the process has freed back to the system, also from the middle of the heap: after
// a burst of short-lived allocations (the start-up load) the allocator would keep it otherwise.

namespace platform {

void ReleaseFreedMemory();

} // namespace platform
