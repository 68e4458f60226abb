/*
 * Turns the outcome of flock into a return value: 0 or the error number.
 */
#include "platform/FileLock.h"

#include <cerrno>
#include <sys/file.h>

namespace platform {

int FileLock::Take(int fd, bool wait) const
{
    // A signal can interrupt the wait; only EINTR leads to another try.
    while (::flock(fd, wait ? LOCK_EX : LOCK_EX | LOCK_NB) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

const FileLock& FileLock::System()
{
    static const FileLock system;
    return system;
}

bool LocksAreRefused(int errorNumber) { return errorNumber == ENOLCK || errorNumber == EOPNOTSUPP; }

} // namespace platform
