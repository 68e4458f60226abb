/*
 * Feeds a simulator from the program's description file and runs it in the calling process until
 * its command pipe ends. The file is read along two roads: into a map built once per process, from
 * which the keys to stream are picked, and into the simulator's own description objects. Ports go
 * out first, one int per device in index order; after that single command bytes come in and set
 * the stream of every device at once.
 */
#include "StreamingDevices.h"

#include "model/DescriptionFiles.h"
#include "model/ObjectT.h"
#include "sim/DescriptionObjects.h"
#include "sim/DeviceModel.h"
#include "sim/Simulator.h"

#include <unistd.h>

namespace benchsupport {

namespace {
const std::string kDescription = std::string(SONVARD_SOURCE_DIR) + "/data/dspobj.xml";
} // namespace

const model::DeviceObjectMap& DescribedTypes()
{
    static const model::DeviceObjectMap types = [] {
        model::DeviceObjectMap map;
        std::string bytes;
        std::string error;
        model::ReadFileBytes(kDescription, bytes);
        model::ReadDescriptionMap(map, bytes, "", "dspobj.xml", error);
        return map;
    }();
    return types;
}

// Keys come in the map's order and collecting stops at count, so 4 gives the first four matching
// objects and 0 gives an empty list. A matching id whose object is not an int one is passed over.
std::vector<uint32_t> StreamedKeys(int type, int count)
{
    std::vector<uint32_t> keys;
    const model::DeviceObjectMap& map = DescribedTypes();
    for (int t = 0; t < map.GetCount(); ++t) {
        if (map[t].type != type)
            continue;
        for (const model::ObjectO& object : map[t])
            if ((object.id == 26 || object.id == 22) && dynamic_cast<const model::ObjectT<int>*>(&object)
                && int(keys.size()) < count)
                keys.push_back(object.Key());
    }
    return keys;
}

void RunStreamingDevices(const StreamingDevices& devices, int portsOut, int commandsIn)
{
    sim::DescriptionObjects description;
    std::string error;
    description.Load(kDescription, error);
    sim::Simulator simulator(description);
    simulator.UseDeviceModels();
    for (int i = 0; i < devices.count; ++i) {
        sim::SimDevice* device = simulator.AddDevice(devices.address(i), 0, devices.type(i), error);
        // A device that could not be added still sends -1, so the n-th int read always belongs to
        // device n.
        const int port = device ? device->Port() : -1;
        [[maybe_unused]] auto written = write(portsOut, &port, sizeof port);
    }
    close(portsOut);
    simulator.Start();
    char command = 0;
    // Blocks between commands; a closed pipe makes read return 0, which ends the loop and stops
    // the simulator.
    while (read(commandsIn, &command, 1) == 1) {
        const int rate = command == 's' ? devices.changesPerSecond : 0;
        for (int i = 0; i < devices.count; ++i)
            if (sim::DeviceModel* model = simulator.Model(i))
                model->Control().SetStream(rate, StreamedKeys(devices.type(i), devices.streamedObjects));
    }
    simulator.Stop();
}

} // namespace benchsupport
