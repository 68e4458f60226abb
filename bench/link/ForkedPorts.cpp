/*
 * A pipe carries the ports from a forked child to the caller, which blocks until it has count of
 * them or meets a bad one; a signal and a wait end the child.
 */
#include "ForkedPorts.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace linkbench {

pid_t ForkWithPorts(int count, const std::function<void(int portsOut)>& serve, std::vector<int>& ports)
{
    int ready[2];
    if (pipe(ready) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(ready[0]);
        serve(ready[1]);
        _exit(0);
    }
    // Without this close, a child that died early would leave the read below waiting forever
    // instead of at end of file.
    close(ready[1]);
    for (int i = 0; i < count && child > 0; ++i) {
        int port = 0;
        if (read(ready[0], &port, sizeof port) != sizeof port || port <= 0)
            break;
        ports.push_back(port);
    }
    close(ready[0]);
    return child;
}

void EndChild(pid_t child)
{
    // kill with -1 would signal every process it may reach, and with 0 the caller's own group.
    if (child <= 0)
        return;
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
}

} // namespace linkbench
