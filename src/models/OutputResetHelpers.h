#pragma once

// Resets of the DSP blocks of one channel to their default values, on the program's mirror of
// the device: every object of the block is filled with its default and its subscribers are
// told, so the handler's own value path writes the new values to the device. Objects the
// device's list does not hold, or that are not writeable, are skipped.
// Threading: runs on the caller's thread; the hub serialises access to the object lists.

#include "model/ObjectO.h"
#include "models/FamilyTraits.h"

#include <optional>
#include <vector>

namespace model {
class CDispatchBase;
}

namespace models {

using KeyList = std::vector<model::Obj>;

// The objects of the output blocks of channel c in the standard layout; empty where the channel
// has no such block.
KeyList OutputEqKeys(int c);
KeyList OutputXoverKeys(int c);
KeyList OutputLimiterKeys(int limiterId, int c);
KeyList OutputDynEqKeys(int c);
KeyList OutputChannelKeys(int limiterId, int c);

// Fills each object with its default and tells its subscribers, in order.
void ResetObjects(model::CDispatchBase* hub, int device, const KeyList& keys);

// The output reset operations of a model handler with the standard layout.
class OutputResetHelpers {
public:
    OutputResetHelpers(model::CDispatchBase* hub, int device, int limiterId);

    void ResetOutputEq(int c) const;
    void ResetOutputXover(int c) const;
    void ResetOutputLimiters(int c) const;
    void ResetOutputDynEq(int c) const;
    void ResetOutputChannel(int c) const;

private:
    model::CDispatchBase* hub_;
    int device_;
    int limiterId_;
};

// The resets that the clipboard's reset commands ask for, by request kind: 1 all outputs, 2 one
// output, 4 its crossover, 9 its limiters, 10 its equaliser, 11 the equaliser of input c.
class ChannelResets {
public:
    // rwbOutputs: RWB's output count, which kind 1 resets on RWB; the other families reset
    // a fixed number of outputs.
    explicit ChannelResets(ModelFamily family, int rwbOutputs = 0);

    // The objects a request resets, in order; none for an unknown kind.
    std::optional<KeyList> KeysFor(int kind, int c) const;
    // Resets them: 0, or -1 for an unknown kind.
    int Request(model::CDispatchBase* hub, int device, int kind, int c) const;

private:
    KeyList ChannelKeys(int c) const;
    KeyList LimiterKeys(int c) const;
    KeyList EqKeys(int c) const;
    KeyList InputEqKeys(int c) const;

    const FamilyTraits& traits_;
    int outputs_;
};

} // namespace models
