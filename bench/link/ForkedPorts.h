#pragma once

// Starts listeners in a child process: serve runs in the child, writes one int port per listener
// to portsOut (-1 for one that failed) and must not return while they are to live. Call before
// any thread of this process exists.

#include <functional>
#include <sys/types.h>
#include <vector>

namespace linkbench {

// The child's id (or -1 when it could not start); ports gets the ports read, up to count.
pid_t ForkWithPorts(int count, const std::function<void(int portsOut)>& serve, std::vector<int>& ports);

// Ends a child started by ForkWithPorts.
void EndChild(pid_t child);

} // namespace linkbench
