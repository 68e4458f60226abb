#pragma once

// Memory of this process as the kernel counts it (/proc/self/status).

namespace benchsupport {

// A field of the kernel's status: the resident set now ("VmRSS:") or at its peak so far
// ("VmHWM:"), in MB (10^6 bytes; the kernel counts KiB); 0 when the field is missing.
double ProcessMemoryMb(const char* field);

} // namespace benchsupport
