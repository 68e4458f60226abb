#pragma once

namespace comm {

// A job queue with more jobs than this waiting runs a new job in its caller.
constexpr int kJobQueueFloodLimit = 128;
// A job queue's worker that found no job for this long ends; the next job starts a new one.
constexpr int kJobQueueIdleMs = 5000;

// Device connection.
constexpr int kPollCloseDelayMs = 1;
constexpr int kReadRewindThreshold = 8192;

} // namespace comm
