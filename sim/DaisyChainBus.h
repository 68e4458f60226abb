#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace sim {

class DeviceModel;

// The link cable that joins the devices of one simulator into a daisy chain, in the order they
// were linked. A token written to any linked device passes along the whole chain: every linked
// device then reports the token, its own link identity and its predecessor's (0 for the head).
// Thread-safe.
class DaisyChainBus {
public:
    // Appends a device to the chain; its link identity (never 0).
    int Link(DeviceModel& member);
    void Unlink(const DeviceModel& member);
    void Pass(std::int32_t token);
    int Size() const;

    static constexpr int kFirstLinkId = 101;

private:
    struct Member {
        DeviceModel* model;
        int linkId;
    };
    mutable std::mutex lock_;
    std::vector<Member> members_;
    int nextLinkId_ = kFirstLinkId;
};

} // namespace sim
