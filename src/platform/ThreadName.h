#pragma once

// Names the calling thread for debuggers and system tools (at most 15 characters are kept).

namespace platform {

void SetCurrentThreadName(const char* name);

} // namespace platform
