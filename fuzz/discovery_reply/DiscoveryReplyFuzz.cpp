// Feeds arbitrary datagrams to the discovery reader of the main window and of the network view.
// Whatever arrives, the lists it grows stay bounded and every entry holds a proper MAC text.
#include "comm/DiscoveryProtocol.h"
#include "comm/UdpDiscovery.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Parses each datagram under both readers and two manufacturer numbers, checking the texts that
// come out, then passes it as a request to one discovery object. That object lives on from run to
// run, so the limits on its ping list and debug messages are checked against what many inputs have
// piled up. Its host gives fixed answers and does nothing when asked to schedule or broadcast.
class QuietHost : public comm::DiscoveryHost {
public:
    bool IsIpInUse(const std::string&, bool) override { return false; }
    void ScheduleNotifyDelivery(std::chrono::milliseconds) override {}
    bool AreDevicesAvailable() override { return true; }
    void BroadcastNotify(uint32_t, uint32_t) override {}
};

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QuietHost host;
    // Declared after the host it is built on, so it is also destroyed before it.
    static comm::UdpDiscovery discovery(host, 2);
    const std::string datagram(reinterpret_cast<const char*>(data), size);
    for (const comm::DiscoveryReader reader : {comm::DiscoveryReader::MainWindow, comm::DiscoveryReader::NetworkView}) {
        for (int manufacturer : {0, 2}) {
            const comm::DiscoveryReply reply = comm::ParseDiscoveryReply(datagram, manufacturer, reader);
            if (reply.kind == comm::DiscoveryReplyKind::Identity)
                check(comm::IsMacText(reply.entry.mac) && reply.entry.name.size() <= comm::kMaxDatagramSize);
            if (reply.kind == comm::DiscoveryReplyKind::NotifyMac)
                check(comm::IsMacText(reply.text));
        }
    }
    comm::UdpRequest request;
    // The request is cut to the largest datagram size, while the parsing above sees the input at
    // full length.
    request.data = datagram.substr(0, comm::kMaxDatagramSize);
    request.sender = {0x0A000002u, 3002};
    discovery.ParseUdpMessage(request);
    check(static_cast<size_t>(discovery.GetPingCount()) <= comm::kMaxPingListEntries);
    check(discovery.GetDebugMessages().size() <= comm::kMaxDebugMessages);
    // The input's length decides this step, so it takes no byte from the datagram; sizes 0, 64 and
    // 128 trigger it.
    if (size % 64 == 0)
        discovery.BroadcastNotifyVector();
    return 0;
}
