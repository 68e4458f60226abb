#pragma once

// Decoding of a device's live values and status words (object 48) into the single display
// objects the device pages show: channel values and status bits of (48, 100..103) and the float
// readings of (48, 104). The layout depends on the family and on the number of values; a count
// that no layout takes gives nothing.
// Threading: immutable after construction; decodes on the connection worker that delivers the
// answer.

#include "models/FamilyTraits.h"
#include "models/ObjectValue.h"

#include <vector>

namespace device {
class CDeviceHandler;
}

namespace models {

class ChangedValues;
using StatusValue = ObjectValue;

class LiveStatusDecoder {
public:
    static constexpr int kLiveObjectId = 48;
    static constexpr int kValuesSid = 100;
    static constexpr int kLevelsSid = 101;
    static constexpr int kStatusSid = 102;
    static constexpr int kStatus2Sid = 103;
    static constexpr int kReadingsSid = 104;

    // inputs and outputs: RWB's channel counts (its layout follows them).
    explicit LiveStatusDecoder(ModelFamily family, int inputs = 0, int outputs = 0);

    // Derived objects of an int answer of (48, sid), sid 100 to 103, in publication order.
    std::vector<StatusValue> DecodeInts(int sid, const std::vector<int>& values) const;
    // Derived objects of the float answer of (48, 104).
    std::vector<StatusValue> DecodeFloats(const std::vector<float>& values) const;

    // Decode and publish as the family does: device data, or (KELO88, Z6, RWB) forced mode
    // publications with the handler as sender for the int answers. With `changed`, only the
    // derived values that differ from the last ones published are published.
    void PublishInts(device::CDeviceHandler& handler, int sid, const std::vector<int>& values,
                     ChangedValues* changed = nullptr) const;
    void PublishFloats(device::CDeviceHandler& handler, const std::vector<float>& values,
                       ChangedValues* changed = nullptr) const;
    // Publishes derived objects' rest values (a lost device) as the family publishes decoded ones.
    void PublishRest(device::CDeviceHandler& handler, const std::vector<StatusValue>& rest) const;

private:
    struct Layout {
        int inputs = 0;
        int outputs = 0;
    };

    bool PickLayout(int sid, int n, Layout& layout) const;
    std::vector<StatusValue> DecodeBlock(int sid, const std::vector<int>& values) const;
    std::vector<StatusValue> DecodeStatus(const std::vector<int>& values) const;
    std::vector<StatusValue> DecodeStatus2(const std::vector<int>& values) const;
    bool PublishesAsMode() const;

    const FamilyTraits& traits_;
    int inputs_;
    int outputs_;
};

} // namespace models
