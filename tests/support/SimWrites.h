#pragma once

// What the program wrote to a simulated device.

#include "IOCP/AspFrame.h"
#include "sim/SimDevice.h"

#include <map>
#include <utility>

namespace testsupport {

// How often each object (id, sid) was written to the simulated device since its record was last
// cleared.
inline std::map<std::pair<int, int>, int> WriteCounts(const sim::SimDevice& device)
{
    std::map<std::pair<int, int>, int> writes;
    for (const auto& frame : device.ReceivedFrames())
        for (const sim::ReceivedPacket& packet : frame)
            if (packet.Kind() == iocp::AspKindWrite)
                ++writes[{packet.id, packet.sid}];
    return writes;
}

} // namespace testsupport
