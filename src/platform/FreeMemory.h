#pragma once

// Hands memory the process has freed back to the system, also from the middle of the heap: after
// a burst of short-lived allocations (the start-up load) the allocator would keep it otherwise.
// Every free page goes, and the system maps each one afresh when it is allocated again: call it
// where much was freed that nothing soon takes again, not where the next load reuses it.

namespace platform {

void ReleaseFreedMemory();

// Every thread allocates from one heap, so that a block one worker thread freed (what a decoded
// picture took) is taken again by the next decode on any thread, without the system mapping and
// zeroing it afresh; the allocator would otherwise keep a heap for each thread, each holding what
// its thread freed, beyond any bound on what is live. Blocks of 32 MiB or more are mapped on their
// own and given back when freed; the heap gives back its free end past 128 MiB, and the rest when
// ReleaseFreedMemory is called (once large pictures are gone). It reaches the whole process, and
// only threads started after it share the one heap: call it first thing in main.
void ReuseFreedBlocksAcrossThreads();

} // namespace platform
