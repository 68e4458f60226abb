#pragma once

// Numbers and texts of UDP discovery.

#include <chrono>
#include <cstddef>

namespace comm {

inline constexpr int kDiscoveryBasePort = 3000;
inline constexpr int kDiscoveryAlternatePort = 3001;
inline constexpr int kUnsetDiscoveryPort = 3001;
inline constexpr int kMaxPort = 65535;
inline constexpr const char* kBroadcastTarget = "255.255.255.255";

inline constexpr size_t kMaxDatagramSize = 256;
inline constexpr size_t kMinInterpretedSize = 2;
inline constexpr size_t kCommandBufferSize = 100;
inline constexpr size_t kHexMacLength = 12; // hexadecimal digits of a signal request

inline constexpr int kParsedEntryTtlMs = 10000;
inline constexpr int kModuleSlaveFirstNumber = 100;

// Bounds on what datagrams from the network may grow.
inline constexpr size_t kMaxPingListEntries = 1024;
inline constexpr size_t kMaxDebugMessages = 512;
inline constexpr size_t kMaxQueuedNotifyMacs = 256;

// How long the network probes wait.
inline constexpr int kEchoTimeoutMs = 1000;
inline constexpr size_t kEchoPayloadSize = 32;
inline constexpr const char* kEchoPayloadText = "Data Buffer";
inline constexpr int kNeighbourTimeoutMs = 1000;
inline constexpr auto kHostNameWait = std::chrono::milliseconds(2000);

// Timings of the discovery threads.
struct DiscoveryTimings {
    std::chrono::milliseconds sendPeriod{3000};
    std::chrono::milliseconds ageStep{1000};
    int entryLifetimeMs = 15000;
    std::chrono::milliseconds notifyDelay{500};
    std::chrono::milliseconds stopWait{2000};
};

} // namespace comm
