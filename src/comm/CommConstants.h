#pragma once

namespace comm {

// A job queue with more jobs than this waiting runs a new job in its caller.
constexpr int kJobQueueFloodLimit = 128;

// Device connection.
constexpr int kPollCloseDelayMs = 1;
constexpr int kReadRewindThreshold = 8192;

} // namespace comm
