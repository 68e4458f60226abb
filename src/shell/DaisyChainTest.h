#pragma once

// The daisy-chain test of the main window: sends every real device one random token, waits
// while the devices pass it along their links, reads back what each reports about its
// neighbour, links the answers into chains, shows each chain in the device tree as a head with
// its followers as children and gives each head the list of its followers.
// Threading: Run on a job thread (never the GUI thread: it waits for the devices). The device
// calls go to the handlers from that thread; the tree changes are handed to the view, which
// applies them on the GUI thread.

#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace shell {

// The devices as the test reaches them (the main window's handler map).
class DaisyChainDevices {
public:
    virtual ~DaisyChainDevices() = default;
    // The keys of the real devices, in handler-map order.
    virtual std::vector<int> PhysicalDeviceKeys() = 0;
    virtual int HandlerCount() = 0;
    // False when the device has no handler any more.
    virtual bool SendToken(int devid, int token) = 0;
    // The six answer words into words (left as they are when the model has no answer); false
    // when the device has no handler any more.
    virtual bool ReadResult(int devid, std::array<int32_t, 6>& words) = 0;
    virtual void SetDaisyChain(int devid, const std::vector<int>& followers) = 0;
};

// One node move of the rebuilt tree: follower goes to the end of head's children.
struct ChainMove {
    int head = 0;
    int follower = 0;
    bool operator==(const ChainMove&) const = default;
};

// What the test hands to the tree and the progress display.
class DaisyChainView {
public:
    virtual ~DaisyChainView() = default;
    virtual void StartProgress(int total, const char* text) = 0;
    virtual void EndProgress() = 0;
    // Every device node to the top level, then the moves in order.
    virtual void ApplyChains(const std::vector<ChainMove>& moves) = 0;
};

struct DaisyChainRecord {
    std::array<int32_t, 6> words{};
    int devid = 0;
    int predecessor = -1;
    bool valid = true;
};

struct DaisyChainLinks {
    std::vector<ChainMove> moves;
    // Each head's follower list, in the order they were given.
    std::vector<std::pair<int, std::vector<int>>> heads;
};

// Marks records whose token differs invalid, links predecessors and walks the chains.
DaisyChainLinks LinkDaisyChains(std::vector<DaisyChainRecord> records, int32_t token);

// A token from a random number: never 0.
int32_t DaisyChainToken(int random);

struct DaisyChainTiming {
    int tokenWaitMs = 4000;
    int endWaitMs = 500;
    std::function<void(int ms)> sleep;
    std::function<int()> random;
};

// The whole test; false when there was no real device.
bool RunDaisyChainTest(DaisyChainDevices& devices, DaisyChainView& view, const DaisyChainTiming& timing);

} // namespace shell
