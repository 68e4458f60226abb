// End-to-end discovery over a private network of namespaces: the PC side runs in its own
// namespace with two subnets, simulated devices answer from namespaces of their own.

#include "FakeDiscoveryHost.h"
#include "TestNetwork.h"

#include "comm/IcmpPing.h"
#include "comm/NetworkProbes.h"
#include "comm/UDPThreadClass.h"
#include "comm/UdpDiscovery.h"
#include "discovery/DiscoveryResponder.h"
#include "platform/IcmpEcho.h"
#include "platform/Ipv4Address.h"
#include "platform/LocalInterfaces.h"
#include "platform/TcpSocket.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kManufacturer = 2; // ports 3002 ('#') and 3000 ('*')
constexpr int kRequestsPerPeriod = 2; // one request per family
// How long a device program may take to start and answer on a loaded machine, where a build
// with the sanitizer starts slowly; no test measures the start.
constexpr std::chrono::milliseconds kProgramStartWait{20000};

// Polls in the calling thread, so the predicate may use the test's locals by reference. It runs at
// least once even with a zero timeout, and the deadline is looked at only after a failed check, so
// a condition that comes true during the last 2 ms sleep still counts.
template <typename Predicate>
bool waitUntil(Predicate predicate, std::chrono::milliseconds timeout = 3000ms)
{
    const auto deadline = Clock::now() + timeout;
    while (!predicate()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Twelve hex digits without separators: seven fixed ones, two for the subnet and three for the
// host, which with the NUL fill the 13 bytes exactly. macText(0, 11) gives "02000000000B". A host
// above 0xFFF would need a fourth digit and be cut short.
std::string macText(int subnet, int host)
{
    char text[13];
    std::snprintf(text, sizeof text, "0200000%02X%03X", subnet, host);
    return text;
}

// The form handed to the network when a device namespace is made. The host number is spread over
// the last two octets, so host 300 ends in ":01:2c"; the subnet has a single decimal digit, so it
// must stay below 10 for the text to fit.
std::string macColons(int subnet, int host)
{
    char text[18];
    std::snprintf(text, sizeof text, "02:00:00:0%d:%02x:%02x", subnet, host >> 8, host & 0xFF);
    return text;
}

// 0 when a TCP connection to address:port comes up, else -errno.
int connectTcp(const std::string& address, int port)
{
    platform::TcpSocket socket;
    const int started = socket.StartConnect(address, port);
    // A start that fails at once gives its negative code straight back; only an attempt under way
    // is waited for. Callers can therefore compare with one particular errno, such as
    // -ECONNREFUSED.
    return started < 0 ? started : socket.WaitConnected(2000);
}

// Tests put devices into the network with addDevice or a ChildProcess, then call startPc for the
// PC side and poll its list with waitUntil. The PC side keeps running after a test body returns,
// until TearDown.
class DiscoveryNetworkTest : public TestNetworkTest {
protected:
    struct Device {
        std::string ns;
        std::unique_ptr<sim::DiscoveryResponder> responder;
    };

    void TearDown() override
    {
        // Users go before what they were built on: the reader was made from *discovery, and
        // discovery from host. The devices follow, and the base class takes its turn last, so the
        // responders are gone before it runs.
        reader.reset();
        discovery.reset();
        devices.clear();
        TestNetworkTest::TearDown();
    }

    // Short periods that keep the tests quick. The lifetime of 800 ms spans eight send periods of
    // 100 ms, so a single late or lost reply does not make an answering device drop out of the
    // list.
    static comm::DiscoveryTimings fastTimings()
    {
        comm::DiscoveryTimings timings;
        timings.sendPeriod = 100ms;
        timings.ageStep = 100ms;
        timings.entryLifetimeMs = 800;
        timings.notifyDelay = 20ms;
        return timings;
    }

    // A device namespace on the subnet with one simulated device at host number `host`.
    sim::DiscoveryResponder& addDevice(int subnet, int host, sim::SimDeviceIdentity identity)
    {
        const uint32_t address = TestNetwork::SubnetAddress(subnet, host);
        Device device;
        device.ns = net.AddDevice(subnet, address, macColons(subnet, host));
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which does not
        // compile in a function that returns a reference.
        EXPECT_FALSE(device.ns.empty());
        // Tests usually leave the MAC empty and get the one derived from subnet and host; a MAC
        // they do give is kept as written, separators included.
        if (identity.mac.empty())
            identity.mac = macText(subnet, host);
        // Replaces whatever address the caller passed, which is why the tests write 0 there: the
        // responder must announce the same address that its namespace was given.
        identity.address = address;
        const auto ports = comm::DiscoveryPortsFor(kManufacturer);
        device.responder = std::make_unique<sim::DiscoveryResponder>(ports.first, ports.second);
        device.responder->AddDevice(identity);
        bool started = false;
        // A socket belongs to the network namespace it is created in, so the responder has to
        // start inside the device's own; started out here it would not be on the device's side of
        // the network.
        net.RunIn(device.ns, [&] { started = device.responder->Start(); });
        EXPECT_TRUE(started);
        devices.push_back(std::move(device));
        // The reference stays valid when later calls add devices: a growing vector moves the
        // unique_ptr, not the responder it points to.
        return *devices.back().responder;
    }

    // May be called again within a test: the old pair is torn down, reader first, before a new
    // discovery exists. The reader takes its ports from discovery, so that both listen for the
    // same two families, and has them before discovery starts.
    void startPc(comm::DiscoveryTimings timings = fastTimings())
    {
        reader.reset();
        discovery.reset();
        discovery = std::make_unique<comm::UdpDiscovery>(host, kManufacturer, timings);
        reader = std::make_unique<comm::UDPThreadClass>(*discovery);
        const auto ports = discovery->GetPorts();
        reader->SetPorts(ports.first, ports.second);
        discovery->Start();
    }

    // Returns a copy, so an entry held by a test does not follow later changes and has to be
    // looked up again. The MAC is compared character by character, so it must be spelt as the
    // device announces it.
    std::optional<comm::PingListEntry> find(const std::string& mac)
    {
        std::vector<comm::PingListEntry> list;
        discovery->GetPingList(list, false);
        for (const auto& entry : list) {
            if (entry.mac == mac)
                return entry;
        }
        return std::nullopt;
    }

    // Declared before the objects built on it: members are destroyed in reverse order, so host
    // outlives discovery, and discovery outlives reader.
    FakeDiscoveryHost host;
    std::vector<Device> devices;
    std::unique_ptr<comm::UdpDiscovery> discovery;
    std::unique_ptr<comm::UDPThreadClass> reader;
};

TEST_F(DiscoveryNetworkTest, FindsDevicesOnEverySubnetInBothReaders)
{
    // The fourth value is the device's number: 5 comes back as masterNumber, while 120 comes back
    // as slaveNumber with isSlave set. The fifth is the manufacturer, which the third device gives
    // as 7 instead of kManufacturer.
    addDevice(0, 11, {"AMP-4", "", 0, 5, std::nullopt});
    addDevice(0, 12, {"DSP-8", "", 0, 120, kManufacturer});
    addDevice(1, 11, {"AMP-2", "", 0, std::nullopt, 7, true}); // foreign: found through '*' only

    // Replies keep coming until the fixture stops the reader, after the test body: its callback
    // shares what it saw rather than pointing into the body.
    struct Seen {
        std::mutex lock;
        std::set<std::string> macs;
    };
    const auto seenByReader = std::make_shared<Seen>();
    startPc();
    reader->SetWhenDevice([seenByReader](comm::PingListEntry entry) {
        std::lock_guard lock(seenByReader->lock);
        // A set, because a device answers again in every period: what counts is the number of
        // different MACs, not of replies.
        seenByReader->macs.insert(entry.mac);
    });

    ASSERT_TRUE(waitUntil([&] { return discovery->GetPingCount() == 3; }));
    const auto amp = find(macText(0, 11));
    ASSERT_TRUE(amp);
    EXPECT_EQ(amp->ip, "10.77.0.11");
    EXPECT_EQ(amp->name, "AMP-4");
    EXPECT_EQ(amp->masterNumber, 5);
    const auto dsp = find(macText(0, 12));
    ASSERT_TRUE(dsp);
    EXPECT_TRUE(dsp->isSlave);
    EXPECT_EQ(dsp->slaveNumber, 120);
    const auto foreign = find(macText(1, 11));
    ASSERT_TRUE(foreign);
    EXPECT_EQ(foreign->ip, "10.78.0.11");
    // Port 3000 is the '*' family's, which shows by which of the two requests the foreign device
    // was found.
    EXPECT_EQ(foreign->port, 3000);
    ASSERT_TRUE(waitUntil([&] {
        std::lock_guard lock(seenByReader->lock);
        return seenByReader->macs.size() == 3;
    }));
}

TEST_F(DiscoveryNetworkTest, NoRequestGoesOutBeforeTheFirstPeriod)
{
    auto& device = addDevice(0, 11, {"AMP-4", "", 0, std::nullopt, std::nullopt});
    auto timings = fastTimings();
    timings.sendPeriod = 500ms;
    // Taken before the start, so the measured time can only be longer than the real wait. The
    // bound of 450 ms leaves 50 ms below the 500 ms period.
    const auto started = Clock::now();
    startPc(timings);
    ASSERT_TRUE(waitUntil([&] { return device.RequestCount() > 0; }));
    EXPECT_GE(Clock::now() - started, 450ms);
    discovery->Stop();
    // A period sends one request per family; the second may still be on its way.
    ASSERT_TRUE(waitUntil([&] { return device.RequestCount() % kRequestsPerPeriod == 0; }));
    // The count is even here, so no request of the first run can still arrive and be mistaken for
    // one of the second run, which is stopped right after its start.
    const int requests = device.RequestCount();
    startPc(timings);
    discovery->Stop();
    std::this_thread::sleep_for(timings.sendPeriod); // when the first requests would have gone out
    EXPECT_EQ(device.RequestCount(), requests) << "a stop within the first period sends nothing";
}

TEST_F(DiscoveryNetworkTest, TheDeviceProgramAnswersDiscovery)
{
    const std::string ns = net.AddDevice(0, TestNetwork::SubnetAddress(0, 30), macColons(0, 30));
    ASSERT_FALSE(ns.empty());
    const std::string program = SONVARD_BINARY_DIR "/sim/discovery/sv_sim_discovery_device";
    // The device's fields are name, MAC, address and number; the 7 at the end is what the list
    // must show as masterNumber. That the process runs does not mean it answers yet, hence the
    // long wait for its entry below.
    ChildProcess device({"ip", "netns", "exec", ns, program, "--manufacturer", std::to_string(kManufacturer),
                         "--device", "DSP-8," + macText(0, 30) + ",10.77.0.30,7"});
    ASSERT_TRUE(device.IsRunning());
    startPc();
    ASSERT_TRUE(waitUntil([&] { return find(macText(0, 30)).has_value(); }, kProgramStartWait));
    EXPECT_EQ(find(macText(0, 30))->masterNumber, 7);
}

TEST_F(DiscoveryNetworkTest, DevsimAnswersDiscoveryAndMovesItsListenerOnAChangeOfAddress)
{
    const std::string ns = net.AddDevice(0, TestNetwork::SubnetAddress(0, 31), macColons(0, 31));
    ASSERT_FALSE(ns.empty());
    // The new address is on the interface already: only the device's listener has to follow.
    ASSERT_TRUE(net.AddAddress(ns, TestNetwork::SubnetAddress(0, 51)));
    const std::string program = SONVARD_BINARY_DIR "/sim/devsim";
    const int port = 2101;
    // A small description: devsim reads the whole program folder's one (megabytes) by default,
    // which takes a build with the sanitizer on busy cores most of the start wait.
    const std::string description = SONVARD_SOURCE_DIR "/tests/sim/families.xml";
    ChildProcess devsim({"ip", "netns", "exec", ns, program, "--description", description, "--netns-ok",
                         "--until-eof", "--discovery",
                         "--manufacturer", std::to_string(kManufacturer), "--address", "10.77.0.31",
                         "--port", std::to_string(port), "--type-name", "DSP-8", "--module", "7",
                         "--mac", macText(0, 31)});
    ASSERT_TRUE(devsim.IsRunning());
    startPc();
    ASSERT_TRUE(waitUntil([&] { return find(macText(0, 31)).has_value(); }, kProgramStartWait));
    const auto entry = find(macText(0, 31));
    EXPECT_EQ(entry->ip, "10.77.0.31");
    EXPECT_EQ(entry->name, "DSP-8");
    EXPECT_EQ(entry->masterNumber, 7);
    EXPECT_EQ(connectTcp("10.77.0.31", port), 0);

    ASSERT_EQ(reader->SendChangeIP({10, 77, 0, 51}, entry->mac, entry->port), 0);
    ASSERT_TRUE(waitUntil([&] {
        const auto moved = find(macText(0, 31));
        return moved && moved->ip == "10.77.0.51";
    }));
    EXPECT_EQ(connectTcp("10.77.0.51", port), 0);
    // Refused, not timed out: the old address is still on the interface and reachable, but nothing
    // listens there any more. Together with the line above it shows that the listener moved
    // instead of a second one being opened.
    EXPECT_EQ(connectTcp("10.77.0.31", port), -ECONNREFUSED);
}

TEST_F(DiscoveryNetworkTest, ASilentDeviceAgesOutWhileAnAnsweringOneStays)
{
    auto& first = addDevice(0, 11, {"AMP-4", "", 0, std::nullopt, std::nullopt});
    addDevice(0, 12, {"AMP-4", "", 0, std::nullopt, std::nullopt});
    startPc();
    ASSERT_TRUE(waitUntil([&] { return discovery->GetPingCount() == 2; }));

    // The entry's age is measured from before a reply it still got (the device answers the
    // requests it counts in turn), so a starved machine can make the measure only longer than the
    // age the program counts.
    const auto lastAnsweredAfter = Clock::now();
    const int requests = first.RequestCount();
    // More than a whole period's requests must arrive after the time was taken: from a count of 6
    // it waits for 9. A reply to one of the earlier ones is then certain to be later than
    // lastAnsweredAfter.
    ASSERT_TRUE(waitUntil([&] { return first.RequestCount() > requests + kRequestsPerPeriod; }));
    first.SetSilent(0, true);
    ASSERT_TRUE(waitUntil([&] { return !find(macText(0, 11)); }));
    const auto gone = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastAnsweredAfter);
    // The bound lies 300 ms, or three age steps, below the lifetime of 800 ms.
    EXPECT_GE(gone.count(), 500) << "an entry must live about its lifetime after its last reply";
    EXPECT_TRUE(find(macText(0, 12)));
}

TEST_F(DiscoveryNetworkTest, ChangeOfAddressMovesOnlyTheNamedDevice)
{
    auto& moving = addDevice(0, 11, {"AMP-4", "", 0, std::nullopt, std::nullopt});
    addDevice(0, 12, {"AMP-4", "", 0, std::nullopt, std::nullopt});
    const std::string movingNs = devices[0].ns;
    // The simulated device only receives the request; this handler carries it out by moving the
    // address in the device's namespace, so that later replies really come from the new one.
    moving.SetWhenChangeIp([&](size_t, uint32_t to) {
        return net.MoveAddress(movingNs, TestNetwork::SubnetAddress(0, 11), to);
    });
    startPc();
    ASSERT_TRUE(waitUntil([&] { return discovery->GetPingCount() == 2; }));

    const auto entry = find(macText(0, 11));
    ASSERT_TRUE(entry);
    ASSERT_EQ(reader->SendChangeIP({10, 77, 0, 50}, entry->mac, entry->port), 0);
    EXPECT_TRUE(waitUntil([&] {
        const auto moved = find(macText(0, 11));
        return moved && moved->ip == "10.77.0.50";
    }));
    EXPECT_EQ(find(macText(0, 12))->ip, "10.77.0.12");
    // Checked on the device as well as in the PC's list: the other responder must not have taken
    // the change for its own.
    EXPECT_EQ(devices[1].responder->AddressOf(0), TestNetwork::SubnetAddress(0, 12));
}

TEST_F(DiscoveryNetworkTest, ADeviceThatWritesItsMacWithSeparatorsIsFoundAndMoved)
{
    const std::string mac = "02:00:00:00:00:0b";
    auto& moving = addDevice(0, 11, {"AMP-4", mac, 0, std::nullopt, std::nullopt});
    const std::string movingNs = devices[0].ns;
    moving.SetWhenChangeIp([&](size_t, uint32_t to) {
        return net.MoveAddress(movingNs, TestNetwork::SubnetAddress(0, 11), to);
    });
    // Shared: replies keep coming until the fixture stops the reader, after the test body.
    const auto seenByView = std::make_shared<std::atomic<int>>(0);
    startPc();
    reader->SetWhenDevice([seenByView, mac](comm::PingListEntry entry) { *seenByView += entry.mac == mac ? 1 : 0; });
    // The list and the reader's callback are fed separately, so both are waited for; either may
    // see the device first.
    ASSERT_TRUE(waitUntil([&] { return find(mac).has_value() && seenByView->load() > 0; }));

    const auto entry = find(mac);
    ASSERT_EQ(reader->SendChangeIP({10, 77, 0, 51}, entry->mac, entry->port), 0);
    EXPECT_TRUE(waitUntil([&] {
        const auto moved = find(mac);
        return moved && moved->ip == "10.77.0.51";
    }));
    ASSERT_EQ(discovery->SendNotify(mac, entry->port), 0);
    EXPECT_TRUE(waitUntil([&] { return moving.NotifyCount(0) == 1; }));
}

TEST_F(DiscoveryNetworkTest, SignalRequestsTravelBothWays)
{
    auto& first = addDevice(0, 11, {"AMP-4", "", 0, std::nullopt, std::nullopt});
    auto& second = addDevice(1, 12, {"AMP-4", "", 0, std::nullopt, std::nullopt});
    startPc();
    std::atomic<int> readerNotifies{0};
    reader->SetWhenNotifyMac([&](std::string) { ++readerNotifies; });
    reader->SetNotifyEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return discovery->GetPingCount() == 2; }));

    const auto target = find(macText(1, 12));
    ASSERT_TRUE(target);
    ASSERT_EQ(discovery->SendNotify(target->mac, target->port), 0);
    EXPECT_TRUE(waitUntil([&] { return second.NotifyCount(0) == 1; }));
    EXPECT_EQ(first.NotifyCount(0), 0);

    first.SendText(0, "#NOTIFY_MAC=0200000000AB", '#');
    first.SendText(0, "*DEBUG_hello", '*');
    // One "#NOTIFY_MAC=" text must be heard twice, by discovery, which schedules it with the host,
    // and by the reader, which calls its own function.
    ASSERT_TRUE(waitUntil([&] { return host.scheduled.load() == 1 && readerNotifies.load() == 1; }));
    discovery->BroadcastNotifyVector();
    ASSERT_EQ(host.notified.size(), 1u);
    // The twelve digits split into the low 32 bits and the high 16: 0200000000AB becomes
    // 0x000000AB and 0x0200.
    EXPECT_EQ(host.notified[0], std::make_pair(0x000000ABu, 0x0200u));
    ASSERT_TRUE(waitUntil([&] { return discovery->GetDebugMessages().size() == 1; }));
    EXPECT_EQ(discovery->GetDebugMessages()[0], std::make_pair(std::string("10.77.0.11"), std::string("hello")));
}

TEST_F(DiscoveryNetworkTest, HostileDatagramsLeaveDiscoveryWorking)
{
    auto& device = addDevice(0, 11, {"AMP-4", "", 0, std::nullopt, std::nullopt});
    startPc();
    // A fixed seed gives the same datagrams in every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 600; ++i) {
        std::string junk(random() % 1200, '\0');
        for (char& c : junk)
            c = static_cast<char>(random());
        // Every third text gets a real prefix, so that the parsing behind it meets junk too. The
        // prefix fits the family it is sent on: i = 3 makes "#DEVINF2_" on '#', i = 6 makes
        // "*DEBUG_" on '*'.
        if (i % 3 == 0)
            junk.insert(0, i % 2 ? "#DEVINF2_" : "*DEBUG_");
        device.SendText(0, junk, i % 2 ? '#' : '*');
    }
    ASSERT_TRUE(waitUntil([&] { return discovery->GetPingCount() >= 1; }));
    // The wait accepts one or more; this line then makes sure that the real device is the only
    // entry and no junk text became another.
    EXPECT_EQ(discovery->GetPingCount(), 1);
    EXPECT_LE(discovery->GetDebugMessages().size(), comm::kMaxDebugMessages);
    EXPECT_TRUE(discovery->IsRunning());
}

// A device that answers is found whatever its lookups wait for; one that is not there is waited
// for as long as asked, and one that no route reaches fails at once within the program's own
// time-out: its echo is refused as unreachable, not waited out, however slow the machine.
TEST_F(DiscoveryNetworkTest, EchoAndNeighbourLookups)
{
    constexpr int kLongMs = 20000;
    addDevice(0, 11, {"AMP-4", "", 0, std::nullopt, std::nullopt});
    comm::IcmpPing ping;
    ASSERT_TRUE(ping.IsPermitted());
    EXPECT_GE(ping.Ping("10.77.0.11", kLongMs), 0);
    EXPECT_EQ(ping.Ping("10.77.0.99", 300), -1);
    EXPECT_EQ(ping.Ping("192.0.2.1"), -1); // no route out of the test network
    platform::IcmpEcho echo;
    EXPECT_EQ(echo.Echo(0xC0000201u, comm::kEchoPayloadText, comm::kEchoTimeoutMs).status,
              platform::EchoStatus::Unreachable)
        << "an echo no route reaches was waited for";
    EXPECT_EQ(ping.Ping("not-an-address"), -1);
    EXPECT_EQ(ping.Ping("255.255.255.255"), -1);

    // The answer is the MAC given to the device's interface, 02:00:00:00:00:0b, as twelve
    // upper-case digits without separators. A failed lookup gives "0".
    EXPECT_EQ(comm::GetMacAddressOf("10.77.0.11", kLongMs), "0200000000" "0B");
    EXPECT_EQ(comm::GetMacAddressOf("10.77.0.98", 300), "0");
    EXPECT_EQ(comm::GetMacAddressOf("192.0.2.1"), "0"); // not on a local subnet: not probed
    EXPECT_EQ(comm::GetMacAddressOf("garbage"), "0");
    EXPECT_EQ(comm::GetHostNameOf("10.77.0.11", 1000ms), "---");
    EXPECT_EQ(comm::GetHostNameOf("10.77.0", 1000ms), "---");
}

TEST_F(DiscoveryNetworkTest, BroadcastsLeaveFromEveryInterfaceAddressButLoopback)
{
    const auto sources = platform::GetBroadcastSourceAddresses();
    ASSERT_TRUE(sources);
    // The PC is host 1 on each subnet. The comparison is exact, so a loopback address, a duplicate
    // or another order would fail it.
    EXPECT_EQ(*sources, (std::vector<uint32_t>{TestNetwork::SubnetAddress(0, 1), TestNetwork::SubnetAddress(1, 1)}));
    EXPECT_TRUE(platform::IsOnLocalSubnet(TestNetwork::SubnetAddress(1, 200)));
    EXPECT_FALSE(platform::IsOnLocalSubnet(0x7F000001u));
    EXPECT_FALSE(platform::IsOnLocalSubnet(0xC0000201u));
}

TEST_F(DiscoveryNetworkTest, EchoWithoutThePrivilegeIsReportedNotPermitted)
{
    addDevice(0, 11, {"AMP-4", "", 0, std::nullopt, std::nullopt});
    // A range whose lower end is above its upper end holds no group. The temporary stream closes
    // at the end of the statement, so the setting is written before the thread starts.
    std::ofstream("/proc/sys/net/ipv4/ping_group_range") << "1 0"; // no ping sockets in this namespace
    // The starting values are the opposite of what is expected, so a thread that did nothing would
    // fail the checks.
    bool dropped = false;
    bool permitted = true;
    int roundTrip = 0;
    // Linux keeps capabilities per thread, so the privilege is given up in a thread that ends here
    // and the test's own thread keeps it for the teardown. The join makes the results readable
    // without a lock.
    std::thread([&] {
        dropped = TestNetwork::DropRawSocketCapability();
        comm::IcmpPing ping;
        permitted = ping.IsPermitted();
        roundTrip = ping.Ping("10.77.0.11");
    }).join();
    ASSERT_TRUE(dropped);
    EXPECT_FALSE(permitted);
    EXPECT_EQ(roundTrip, -1);
}

TEST_F(DiscoveryNetworkTest, FiftyDevicesAreFoundFast)
{
    constexpr int kDevices = 50;
    auto& responder = addDevice(0, 10, {"AMP-4", "", 0, std::nullopt, std::nullopt});
    // Hosts 11 to 59 join host 10, which makes 50. They are extra addresses in one namespace, all
    // served by a responder that is already running.
    for (int host = 11; host < 10 + kDevices; ++host) {
        ASSERT_TRUE(net.AddAddress(devices[0].ns, TestNetwork::SubnetAddress(0, host)));
        responder.AddDevice({"AMP-4", macText(0, host), TestNetwork::SubnetAddress(0, host), std::nullopt,
                             std::nullopt});
    }
    comm::DiscoveryTimings timings; // the real periods
    timings.sendPeriod = 200ms;
    startPc(timings);
    ASSERT_TRUE(waitUntil([&] { return responder.RequestCount() > 0; }));
    // Counted from the first request seen, so the figure leaves out the wait for the first period.
    // It is only printed; the one limit on speed is the 3 s default of waitUntil.
    const auto firstRequest = Clock::now();
    ASSERT_TRUE(waitUntil([&] { return discovery->GetPingCount() == kDevices; }));
    const auto found = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - firstRequest);
    std::printf("figure: %d devices in the ping list %.1f ms after the first request\n", kDevices,
                found.count() / 1000.0);
}

} // namespace
