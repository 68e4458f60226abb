#pragma once

// CPU time of this process's threads, summed by what they do, so that a benchmark can say where
// its share of a core goes: the thread that asks (the GUI thread of the window benchmarks), the
// device links' completion workers, the frame timer, and the rest.

namespace benchsupport {

struct ThreadCpuSeconds {
    double caller = 0; // the calling thread
    double link = 0;   // the completion workers of the device links
    double timer = 0;  // the frame timer of the device links
    double others = 0; // every other thread alive now
};

// Seconds each group of threads has used so far. A thread that has ended is no longer counted.
ThreadCpuSeconds ThreadCpuNow();

ThreadCpuSeconds operator-(const ThreadCpuSeconds& after, const ThreadCpuSeconds& before);

} // namespace benchsupport
