#pragma once

// The lock a process takes on a file it has open (flock), held until the file is closed or the
// process ends; other processes see it, and their own tries wait for it or are turned away. Where
// the file system keeps no locks (NFS without its lock manager, some network and user-space file
// systems) every try is refused. A class of its own so that such a file system can stand in where
// the system here grants every lock. Reentrant.

namespace platform {

class FileLock {
public:
    virtual ~FileLock() = default;

    // Takes the lock on the open file fd, waiting while another holds it (wait) or not: 0 once
    // held, otherwise the error number (EWOULDBLOCK: another holds it).
    virtual int Take(int fd, bool wait) const;

    // The system's lock.
    static const FileLock& System();
};

// Whether an error number of FileLock::Take means that the file system keeps no locks at all.
bool LocksAreRefused(int errorNumber);

} // namespace platform
