#pragma once

// How old the live readings a device's pages show are: as old as the last value of the live
// blocks that came in answer to a batch reading them, or that the device pushed. An error renews
// nothing, nor does a batch being dealt with: a device that answers the live reads only with
// errors keeps its readings ageing, and is told apart from a slow one by the batches it deals
// with meanwhile.
// Thread-safe: values and errors come on a connection worker, the cycle looks on the GUI thread.

#include <atomic>
#include <cstdint>
#include <optional>

namespace models {

class ReadingsAgeing {
public:
    using Ms = std::int64_t; // steady clock, milliseconds

    // A batch goes out; readsBlocks: it reads the live blocks.
    void BatchSent(bool readsBlocks);
    // A value of a live block came while the batch waits: the readings are the device's of now.
    // False when the batch does not read the live blocks (nothing is renewed).
    bool Renew(Ms now);
    // A value of a live block the device pushes (which is never read): the readings are of now,
    // and no answer of a batch.
    void Pushed(Ms now) { renewedAt_.store(now); }
    // The device dealt with the batch: one that read the live blocks and brought none of their
    // values was answered with errors.
    void BatchDealtWith(Ms now);
    // Errors answered the live reads before now: they are not counted against the device.
    void ForgetErrors() { errorsSince_.store(0); }

    // Since the readings were last renewed; nothing: never.
    std::optional<Ms> AgeMs(Ms now) const;
    // Every batch the device dealt with for bound milliseconds brought errors and no value.
    bool OnlyErrorsFor(Ms boundMs, Ms now) const;

private:
    std::atomic<bool> batchReadsBlocks_{false};
    std::atomic<bool> valueIn_{false};
    std::atomic<Ms> renewedAt_{0}; // 0: never
    std::atomic<Ms> errorsSince_{0}; // the first batch dealt with without a value since the last renewal
};

} // namespace models
