#pragma once

// How old the live readings a device's pages show are, and whether the device answers their reads
// only with errors. Each reading (one live block) is as old as its own last value, whether it
// answered a read, was pushed or came with a load; a value counts once the tick that announces it
// to the pages has run, so that a page never drops its note before the new values are on it. The
// readings' age is that of the oldest one shown.
// Only an error answer counts as an error: a batch whose reads of the readings were all answered
// with errors starts the clock, one of whose reads a value answered stops it; a value the device
// pushes renews its own reading and stops nothing. A batch is judged on the cycle's tick after the
// link found it dealt with: the link passes a frame's answers before their callbacks run, so the
// errors of a batch are all in only once its frame was handled.
// Thread-safe: values and errors come on a connection worker, the cycle looks on the GUI thread.

#include "model/ObjectO.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace models {

class ReadingsAgeing {
public:
    using Ms = std::int64_t; // steady clock, milliseconds
    static constexpr std::size_t kMaxReadings = 8;
    // When the last value of each reading came (0: none came yet), in the order of the readings.
    using Arrivals = std::array<Ms, kMaxReadings>;

    // The live blocks the pages show, at most kMaxReadings.
    explicit ReadingsAgeing(const std::vector<model::Obj>& readings);

    bool IsReading(model::Obj key) const { return SlotOf(key) != kNone; }

    // A batch goes out with these reads (those of the readings count).
    void BatchSent(const std::vector<model::Obj>& reads);
    // A value of key came and was stored for the pages: it renews its reading.
    void ValueCame(model::Obj key, Ms now);
    // An error answered a read of key.
    void ErrorCame(model::Obj key);
    // The link found the device dealt with the batch (any thread).
    void BatchDealtWith(Ms now);
    // A batch dealt with before is judged (GUI thread, before the next batch goes): one whose reads
    // of the readings were all answered with errors starts the errors' clock, any other that read
    // one stops it.
    void JudgeBatch();
    // A new link: no batch of the last one is judged.
    void ForgetBatch();
    // Errors answered the live reads before now: they are not counted against the device.
    void ForgetErrors() { errorsSince_.store(0); }

    // The values that came until now; then, once the pages were told of them, Shown.
    Arrivals Arrived() const;
    void Shown(const Arrivals& arrivals);

    // The age of the oldest reading shown; nothing: none shown yet.
    std::optional<Ms> AgeMs(Ms now) const;
    // Every batch the device dealt with for bound milliseconds brought errors to all its reads.
    bool OnlyErrorsFor(Ms boundMs, Ms now) const;

private:
    static constexpr std::size_t kNone = kMaxReadings;
    std::size_t SlotOf(model::Obj key) const;
    unsigned BitsOf(const std::vector<model::Obj>& reads) const;

    std::vector<model::Obj> readings_;
    std::array<std::atomic<Ms>, kMaxReadings> arrivedAt_{};
    std::array<std::atomic<Ms>, kMaxReadings> shownAt_{};
    std::atomic<unsigned> batchReads_{0};  // the readings the last batch read, a bit each
    std::atomic<unsigned> batchErrors_{0}; // those of them an error answered
    std::atomic<Ms> batchDealtAt_{0};      // when the link found it dealt with (0: not yet, or judged)
    std::atomic<Ms> errorsSince_{0};       // the first batch answered only with errors since one with a value
};

} // namespace models
