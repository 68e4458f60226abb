#pragma once

// Numbers and texts of the network view's tables, the device probe and the scans.

#include <array>
#include <cstdint>

namespace netscan {

// Device table.
inline constexpr const char* kMakerDevice = "NVA";
inline constexpr const char* kOtherDevice = "Non-NVA";
inline constexpr const char* kMakerMacPrefix = "02B4E9";
inline constexpr std::size_t kMinMacLength = 5;
inline constexpr int kNewRowLife = 5;
inline constexpr int kRefreshedRowLife = 15;
// More rows than a local network holds are refused, so forged replies cannot grow the table.
inline constexpr std::size_t kMaxDeviceRows = 1024;

struct Rgb {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};
inline constexpr Rgb kUniqueRowColour{89, 89, 89};
inline constexpr std::array<Rgb, 14> kFixedColours{{{0, 0, 128}, {0, 128, 128}, {210, 105, 30},
    {139, 69, 19}, {205, 92, 92}, {139, 0, 139}, {128, 128, 0}, {85, 107, 47}, {138, 43, 226},
    {75, 0, 130}, {30, 144, 255}, {0, 0, 205}, {184, 134, 11}, {218, 165, 32}}};
inline constexpr std::size_t kRandomColourCount = 30;

// Validity and IP changes.
inline constexpr const char* kValidAddress = "Valid";
inline constexpr const char* kInvalidAddress = "Invalid";
inline constexpr const char* kModuleSlave = "Slave";
inline constexpr const char* kModuleMaster = "Master";
inline constexpr const char* kIpChanged = "IP Changed";
inline constexpr const char* kIpNotChanged = "IP Not Changed";
inline constexpr const char* kIpNotConfirmed = "IP Not Confirmed";
// A device is given this long to answer discovery from its new address. Taking a new static
// address, a device restarts its network interface or its whole network stack: the link comes up
// again after auto-negotiation (2 to 3 s, and the switch port with it), and a device that reboots
// its network module is back within about 15 s. A device that takes longer still, such as one
// behind a switch port that waits out its spanning-tree delay (30 s), is confirmed by its first
// later answer from the new address.
inline constexpr int kChangeIpWaitMs = 20000;
// While devices have not answered, the run asks for answers this often.
inline constexpr int kChangeIpAskMs = 1000;
// How often the wait looks for the answers.
inline constexpr int kChangeIpPollMs = 50;
// Late confirmations that arrive within this time of one another are reported together: the
// devices of a group answer the same discovery request.
inline constexpr int kLateReportGatherMs = 500;
// The expert change pauses this long after its devices have answered.
inline constexpr int kExpertPauseMs = 1000;
inline constexpr int kFirstPlannedHost = 1;
inline constexpr int kLastPlannedHost = 254;

// Adapter tables.
inline constexpr const char* kDynamicPrimaryType = "dynamic primary IP";
inline constexpr const char* kClassCMask = "255.255.255.0";
inline constexpr const char* kHostRangeText = "1:255";

// Discovery sweep.
inline constexpr int kSweepThreads = 256;
inline constexpr int kSweptPrefixes = 2;
inline constexpr std::uint32_t kLastSweptHost = 254; // of a prefix "a.b.c.": hosts 1 to 254
inline constexpr int kPauseBetweenPrefixesMs = 1000;
inline constexpr int kLoopPauseStepMs = 500;
inline constexpr int kLoopPauseSteps = 5;
inline constexpr const char* kUnknownMac = "0";
inline constexpr const char* kUnknownHostName = "---";

// Device probe.
inline constexpr int kDevicePort = 2000;
inline constexpr int kProbeMinTimeoutMs = 500;
inline constexpr int kProbeMaxTimeoutMs = 10000;
inline constexpr int kProbePollMs = 50;
inline constexpr int kProbeSettleMs = 100;
inline constexpr int kUserNameWaitMs = 1500;
inline constexpr int kMinIdentityAnswers = 11;

// Scan run.
inline constexpr int kParallelProbes = 20;
inline constexpr int kScanProbeTimeoutMs = 3500;
inline constexpr int kScanEndPauseMs = 1000;
inline constexpr int kCloseThreads = 10;
inline constexpr int kCloseSettleMs = 100;
inline constexpr std::size_t kMaxRangeAddresses = 256;
inline constexpr std::size_t kMaxConnectorScanAddresses = 1000;
inline constexpr const char* kConNotSet = "Con not set";

// Device creation.
inline constexpr int kCreationStepPauseMs = 50;
inline constexpr int kPendingPollMs = 100;
inline constexpr int kPendingBudgetMs = 3000;

} // namespace netscan
