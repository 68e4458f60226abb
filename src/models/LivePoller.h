#pragma once

// The reads of one handler's live-data cycle: on every call the family's live blocks (levels,
// status words and readings of object 48, which the meters show) while the user watches the
// device, else with the long batch (every hundredth call) or once the readings shown are due
// again, so that they stay within the link's bound for the moment the user turns to the device;
// and at fixed intervals the
// slowly changing status objects; and when the identify display counts down. A device whose
// call would read nothing at a short-batch call is asked its status word then, so that a device
// that stopped answering is noticed within the link's bound whether or not the user watches it.
// The handler leaves out of a call's reads each object a read of which the device still owes, so
// that a device slower than the cycle keeps one read of each object queued. Each handler has
// its own counters, so every device gets its batches after every 100 and every 10 of its own
// calls (with the 100 ms tick: every 10 s and every second). All reads of a call go out
// together, in one frame.
// Threading: the GUI thread's, like the cycle.

#include "model/ObjectO.h"
#include "models/ModelFamily.h"

#include <vector>

namespace models {

// What the live-data cycle asks of the program. Without it: automatic reconnect is on, no
// library update runs and every device is watched.
class LiveDataSettings {
public:
    virtual ~LiveDataSettings() = default;
    // The user setting "Automatic reconnect".
    virtual bool IsAutomaticReconnect() const = 0;
    // Set while the library updater writes preset or speaker libraries into devices.
    virtual bool IsLibraryUpdateRunning() const = 0;
    // Whether the user looks at the device's live values now (its page or the meter bridge).
    virtual bool IsWatched(int /*devid*/) const { return true; }
};

class LivePoller {
public:
    static constexpr int kLongPeriod = 100;
    static constexpr int kShortPeriod = 10;
    static constexpr int kReconnectPeriod = 10;

    struct Batch {
        std::vector<model::Obj> reads; // read requests, in order
        bool readings = false;         // the live blocks are among them
        bool countdown = false;        // the identify display counts down in this call
    };

    explicit LivePoller(ModelFamily family);

    // One call of the cycle; readingsDue: the live blocks are to be read whether or not the user
    // watches the device.
    Batch Step(bool connected, bool libraryUpdating, bool watched = true, bool readingsDue = false);
    // Counts one call for the reconnect check: true on every tenth call.
    bool CountReconnectCall();

    int LongCounter() const { return longCounter_; }
    int ShortCounter() const { return shortCounter_; }

    // The live blocks the family's devices report, in read order.
    static std::vector<model::Obj> LiveBlocks(ModelFamily family);

private:
    void AddLongReads(std::vector<model::Obj>& reads) const;
    void AddShortReads(std::vector<model::Obj>& reads) const;
    bool HasCountdown() const;

    ModelFamily family_;
    std::vector<model::Obj> liveBlocks_;
    int longCounter_ = kLongPeriod;
    int shortCounter_ = kShortPeriod;
    int calls_ = 0;
};

} // namespace models
