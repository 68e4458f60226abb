#pragma once

// The processors this process may run on (its affinity), which may be fewer than the machine
// has: work spread over threads is sized by this count.

namespace platform {

// At least 1.
int UsableProcessorCount();

} // namespace platform
