#pragma once

// The simulated devices of the streaming benchmarks, run in the forked child: devices of the
// described types that, when told, change some of their output gains and mutes a number of
// times a second, as a device does whose values are moved at its own panel.

#include "model/DeviceObjectMap.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace benchsupport {

// The types of the program's description file (data/dspobj.xml of the source tree).
const model::DeviceObjectMap& DescribedTypes();

// Up to count int output gains and mutes of the type: the values a device page shows.
std::vector<uint32_t> StreamedKeys(int type, int count);

struct StreamingDevices {
    int count = 0;
    std::function<std::string(int index)> address;
    std::function<int(int index)> type;
    int changesPerSecond = 10;
    int streamedObjects = 4;
};

// The child's body (ForkedSimulator::Body): starts the devices and reports their ports; command
// 's' makes every device stream, any other stops it; returns when the command pipe closes.
void RunStreamingDevices(const StreamingDevices& devices, int portsOut, int commandsIn);

} // namespace benchsupport
