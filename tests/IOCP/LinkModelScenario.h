#pragma once

// What one run of the link model is: the peer, the program and how long they run. Chosen from a
// run's choices, or written out by a test.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace linkmodel {

using Time = std::uint32_t; // milliseconds of the run's own clock
// Later than any run ends: what a peer would send after it, it never sends.
constexpr Time kFar = 1'000'000'000;

constexpr std::uint32_t KeyOf(std::uint16_t id, std::uint16_t sid) { return id | static_cast<std::uint32_t>(sid) << 16; }
constexpr std::uint16_t IdOf(std::uint32_t key) { return static_cast<std::uint16_t>(key); }
constexpr std::uint16_t SidOf(std::uint32_t key) { return static_cast<std::uint16_t>(key >> 16); }

// The objects of the run, as the program and the devices name them.
namespace objects {
inline constexpr std::uint32_t kKeepAlive = KeyOf(0, 0);
inline constexpr std::uint32_t kLoadCommand = KeyOf(1, 100);
inline constexpr std::uint32_t kLoadEnd = KeyOf(0, 999);
inline constexpr std::uint32_t kSerial = KeyOf(1, 3);
inline constexpr std::uint32_t kConnectRead = KeyOf(5, 11); // the v1 connect reads it before the marker
inline constexpr std::uint32_t kLiveBlocks[] = {KeyOf(48, 100), KeyOf(48, 101), KeyOf(48, 102)};
inline constexpr std::uint32_t kShortStatus = KeyOf(8, 12); // a status object read every second
inline constexpr std::uint32_t kLongStatus = KeyOf(6, 4);   // and one read every ten seconds
inline constexpr std::uint16_t kLoadedId = 20;  // (20, 1) to (20, n): what a load brings besides
inline constexpr std::uint16_t kWrittenId = 26; // the user's writes
inline constexpr std::uint16_t kPushedId = 28;  // the program's values written again (a Repush)
inline constexpr std::uint16_t kUnreadId = 3000; // objects the program never reads
} // namespace objects

// Where a run takes its choices from.
class Choices {
public:
    virtual ~Choices() = default;
    // A number from 0 to n - 1; n > 0.
    virtual std::uint32_t Below(std::uint32_t n) = 0;
};

class SeededChoices final : public Choices {
public:
    explicit SeededChoices(std::uint32_t seed) : random_(seed) {}
    std::uint32_t Below(std::uint32_t n) override { return static_cast<std::uint32_t>(random_() % n); }

private:
    std::mt19937 random_;
};

// The bytes of an input, four at a time; zeros once they are used up.
class ByteChoices final : public Choices {
public:
    ByteChoices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint32_t Below(std::uint32_t n) override;

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

enum class PeerKind {
    Answering, // answers every request in order at its own pace, errors and left-out acknowledges too
    Hanging,   // stops answering at a moment
    Slowing,   // grows slower from a moment
    Lagging,   // behind a path whose delay grows from a moment
};
inline constexpr int kPeerKinds = 4;

// What a hung peer's network side still answers.
enum class NetworkSide { Silent, KeepAlive, ObjectZero };

// How the peer answers writes (the load command aside).
enum class WriteAnswers {
    Acknowledge, // each one
    LeaveSomeOut, // acknowledges some and leaves the others unanswered
    LeaveAllOut,
    Refuse,      // an error for each one
    RefuseSome,  // errors for some, acknowledges for the others
};

// Values the peer sends unasked.
struct PushSource {
    enum class Kind {
        Bursts,        // every period while on, then nothing while off; on = period: once
        EachValueRead, // each value the peer answers a read of key with, again `delayMs` later
        FromLoadStart, // every period from when the peer turns to a load command to its last value
        DuringWrites,  // once into some writes, `delayMs` after the peer turned to them
    };
    Kind kind = Kind::Bursts;
    std::uint32_t key = 0; // objects::kUnreadId: a new object never read each time
    std::uint32_t periodMs = 1000;
    Time startMs = 0;      // of the run
    std::uint32_t onMs = 0;  // 0: on for good
    std::uint32_t offMs = 0;
    std::uint32_t delayMs = 0;
    std::uint32_t percent = 100; // DuringWrites: of the writes
    bool afterHang = false;      // goes on once the peer hangs
};

struct PeerSetup {
    PeerKind kind = PeerKind::Answering;
    std::uint32_t paceMs = 1;      // a read's answer, or a load's value
    std::uint32_t writePaceMs = 1; // a write's, or a load command's acknowledge
    Time changesAtMs = 0;          // Hanging, Slowing, Lagging: from then on (of the run)
    std::uint32_t growthMsPerSecond = 0; // Slowing: its pace, Lagging: its path's delay
    NetworkSide network = NetworkSide::Silent;
    bool ackLoadAfterValues = false;
    std::uint32_t refusedLoadPercent = 0;
    std::uint16_t loadValues = 1;      // (20, 1) to (20, n)
    bool loadBringsLiveBlocks = false; // and the live blocks
    bool loadBringsConnectRead = false; // and (5, 11)
    std::uint32_t readErrorPercent = 0;
    WriteAnswers writes = WriteAnswers::Acknowledge;
    std::uint32_t writePercent = 50; // LeaveSomeOut, RefuseSome: of the writes
    bool keepAliveValue = false;     // answers the keep-alive with a value, not an error
    std::vector<PushSource> pushes;
    std::uint32_t seed = 0; // its choices per request
};

// Something the program does at a moment of the run, besides what it does at random.
struct ProgramStep {
    enum class Kind { Burst, Load, Repush, Question };
    Kind kind = Kind::Burst;
    Time atMs = 0;           // of the run, on a tick
    std::uint32_t count = 1; // writes of a burst or a Repush
    // A Question is the serial's read, asked only while no read of it is owed.
};

struct ProgramSetup {
    std::vector<ProgramStep> steps;
    bool placed = false;        // the connect writes the program's values (a Repush), no load
    bool v1 = true;             // the connect reads between the load command and its marker
    std::uint32_t betweenKey = objects::kConnectRead;
    int liveBlocks = 0;         // the live blocks the cycle reads
    std::uint32_t livePeriodMs = 100;
    bool shortStatus = false;
    bool longStatus = false;
    std::uint32_t burstsPerMinute = 0;
    std::uint32_t largestBurst = 1;
    std::uint32_t loadsPerMinute = 0;
    std::uint32_t repushesPerMinute = 0;
    std::uint32_t largestRepush = 1;
    std::uint32_t repushWritesPerTick = 0; // 0: all at once
    std::uint32_t questionsPerMinute = 0;
    bool sendNow = false;
    std::uint32_t seed = 0; // its choices per tick
};

struct Scenario {
    PeerSetup peer;
    ProgramSetup program;
    Time lengthMs = 60000;
};

// One run's scenario, every choice taken from `choices`; runs no longer than maxSeconds.
Scenario ChooseScenario(Choices& choices, int maxSeconds);
std::string Describe(const Scenario& scenario);

} // namespace linkmodel
