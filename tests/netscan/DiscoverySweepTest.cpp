/*
 * Runs the discovery sweep against fake probes, a sleeper that records its pauses, and feeds that
 * supply the targets and collect what comes out. A pass asks for the targets, echoes the hosts of
 * their subnets, hands the answering ones on as records and then gives the signal to age. The
 * tests drive ScanPass directly and look at the recorded echoes and events, except for the one
 * that starts the loop. The last test joins the sweep to a real DeviceTable.
 */
#include "netscan/DiscoverySweep.h"

#include "netscan/DeviceTable.h"
#include "netscan/HostProbes.h"
#include "netscan/NetscanConstants.h"
#include "netscan/Sleeper.h"
#include "platform/Ipv4Address.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <mutex>
#include <set>

namespace {

using netscan::NetDeviceRecord;

// Hosts that answer the echo, with their MAC; every echo is recorded.
class FakeProbes final : public netscan::HostProbes {
public:
    std::map<std::string, std::string> hosts; // address -> MAC
    // The 4 is the echo time that ends up in the record's Time; -1 means no answer, and the host
    // is then left out of the results.
    int Ping(const std::string& address, const comm::EchoSource& from) override
    {
        std::lock_guard guard(lock);
        pinged.insert(address);
        sources.insert({from.address, from.interfaceIndex});
        return hosts.count(address) ? 4 : -1;
    }
    std::string MacOf(const std::string& address) override
    {
        std::lock_guard guard(lock);
        return hosts.count(address) ? hosts.at(address) : "0";
    }
    std::string NameOf(const std::string&) override { return "---"; }
    std::set<std::string> Pinged()
    {
        std::lock_guard guard(lock);
        return pinged;
    }
    std::mutex lock;
    std::set<std::string> pinged;
    std::set<std::pair<std::uint32_t, unsigned>> sources;
};

// The target of an adapter ".1" of a /24 prefix on interface 3.
netscan::SweepTarget Target(const std::string& prefix)
{
    return {prefix, *platform::ParseIpv4(prefix + "1"), 0xFFFFFF00u, 3};
}

class RecordingSleeper final : public netscan::Sleeper {
public:
    void SleepMs(int ms) override
    {
        std::lock_guard guard(lock);
        sleeps.push_back(ms);
        // Runs with the lock held, and a std::mutex must not be locked twice by one thread, so the
        // callback must neither take this lock nor sleep through this object.
        if (onSleep)
            onSleep();
    }
    std::mutex lock;
    std::vector<int> sleeps;
    std::function<void()> onSleep;
};

struct Feed {
    std::vector<netscan::SweepTarget> targets;
    std::vector<std::string> events; // "results:<n>" and "age", in order
    std::vector<NetDeviceRecord> results;

    // The functions hold a pointer to this Feed, so it must stay in place and outlive the sweep
    // that uses them; declaring it before the sweep ensures that.
    netscan::SweepFeeds Feeds()
    {
        return {[this] { return targets; },
                [this](std::vector<NetDeviceRecord> found) {
                    events.push_back("results:" + std::to_string(found.size()));
                    results = std::move(found);
                },
                [this] { events.push_back("age"); }};
    }
};

TEST(DiscoverySweep, PassSweepsTheFirstTwoPrefixesThenAges)
{
    FakeProbes probes;
    probes.hosts = {{"10.1.0.7", "aabbccddee01"}, {"10.2.0.254", "aabbccddee02"}, {"10.3.0.1", "aabbccddee03"},
                    {"10.1.0.9", "0"}};
    RecordingSleeper sleeper;
    Feed feed;
    feed.targets = {Target("10.1.0."), Target("10.2.0."), Target("10.3.0.")};
    netscan::DiscoverySweep sweep(probes, sleeper, feed.Feeds(), {16, false});
    sweep.ScanPass();

    EXPECT_EQ(feed.events, (std::vector<std::string>{"results:3", "age"}));
    ASSERT_EQ(feed.results.size(), 3u);
    EXPECT_EQ(feed.results[0].Ip, "10.1.0.7");
    EXPECT_EQ(feed.results[0].Device, netscan::kOtherDevice);
    EXPECT_EQ(feed.results[0].Time, 4);
    EXPECT_EQ(feed.results[2].Ip, "10.2.0.254");
    EXPECT_EQ(probes.Pinged().size(), 2u * 254u);
    EXPECT_FALSE(probes.Pinged().count("10.1.0.0") || probes.Pinged().count("10.1.0.255"));
    EXPECT_FALSE(probes.Pinged().count("10.3.0.1"));
    // The single pause falls between the two prefixes, with none after the last.
    EXPECT_EQ(sleeper.sleeps, std::vector<int>{netscan::kPauseBetweenPrefixesMs});
}

// A sweep covers only the hosts of the adapter's subnet, whatever its mask: an echo outside
// would leave through another interface or a gateway.
TEST(DiscoverySweep, HostsFollowTheAdaptersMask)
{
    struct Case {
        const char* mask;
        const char* adapter;
        const char* prefix; // the scan range's, editors included
        std::size_t count;
        const char* first;
        const char* last;
    };
    const Case cases[] = {
        {"255.255.255.0", "192.168.10.5", "192.168.10.", 254, "192.168.10.1", "192.168.10.254"},
        {"255.255.255.240", "10.5.0.20", "10.5.0.", 14, "10.5.0.17", "10.5.0.30"},
        {"255.255.254.0", "10.6.3.9", "10.6.3.", 254, "10.6.3.1", "10.6.3.254"},
        {"255.255.0.0", "10.7.2.3", "10.7.9.", 254, "10.7.9.1", "10.7.9.254"}, // a range editor's choice
        {"255.255.255.252", "10.8.0.1", "10.8.0.", 2, "10.8.0.1", "10.8.0.2"},
        {"255.255.255.255", "10.9.0.1", "10.9.0.", 0, "", ""},
    };
    for (const Case& c : cases) {
        const netscan::SweepTarget target{c.prefix, *platform::ParseIpv4(c.adapter), *platform::ParseIpv4(c.mask), 2};
        const std::vector<std::string> hosts = netscan::SubnetHosts(target);
        EXPECT_EQ(hosts.size(), c.count) << c.mask;
        if (!hosts.empty()) {
            EXPECT_EQ(hosts.front(), c.first) << c.mask;
            EXPECT_EQ(hosts.back(), c.last) << c.mask;
        }
    }

    // The echoes leave from the adapter, through its interface.
    FakeProbes probes;
    RecordingSleeper sleeper;
    Feed feed;
    feed.targets = {{"10.5.0.", *platform::ParseIpv4("10.5.0.20"), *platform::ParseIpv4("255.255.255.240"), 7}};
    netscan::DiscoverySweep sweep(probes, sleeper, feed.Feeds(), {16, false});
    sweep.ScanPass();
    EXPECT_EQ(probes.Pinged().size(), 14u);
    // The set folds equal sources together, so one element proves that all 14 echoes used this
    // address and interface.
    EXPECT_EQ(probes.sources, (std::set<std::pair<std::uint32_t, unsigned>>{{*platform::ParseIpv4("10.5.0.20"), 7u}}));
}

TEST(DiscoverySweep, WithoutPrefixOnlyAges)
{
    FakeProbes probes;
    RecordingSleeper sleeper;
    Feed feed;
    netscan::DiscoverySweep sweep(probes, sleeper, feed.Feeds());
    sweep.ScanPass();
    // Without a target no results are fed, not even an empty list, but rows still get their ageing
    // step.
    EXPECT_EQ(feed.events, std::vector<std::string>{"age"});
    EXPECT_TRUE(probes.Pinged().empty());
}

TEST(DiscoverySweep, LoopbackOnlySweepsNothingElse)
{
    FakeProbes probes;
    RecordingSleeper sleeper;
    Feed feed;
    feed.targets = {Target("192.168.1."), Target("127.0.5.")};
    // The second option limits the sweep to loopback prefixes, so the one listed first is skipped.
    netscan::DiscoverySweep sweep(probes, sleeper, feed.Feeds(), {8, true});
    sweep.ScanPass();
    const auto pinged = probes.Pinged();
    EXPECT_EQ(pinged.size(), 254u);
    for (const std::string& address : pinged)
        EXPECT_TRUE(address.starts_with("127.0.5.")) << address;
}

TEST(DiscoverySweep, LoopPausesBetweenPassesAndStopsWithinOneStep)
{
    FakeProbes probes;
    RecordingSleeper sleeper;
    std::atomic<int> passes{0};
    // The results function is left empty, and calling an empty std::function throws; this works
    // because no target means no results are fed.
    netscan::SweepFeeds feeds{[] { return std::vector<netscan::SweepTarget>{}; }, {}, [&] { ++passes; }};
    netscan::DiscoverySweep sweep(probes, sleeper, feeds);
    // This runs inside the loop's own sleep, so the stop request must return without waiting for
    // the loop to end. It is set before Start because the loop reads it from then on.
    sleeper.onSleep = [&] {
        if (passes >= 2)
            sweep.Stop(false);
    };
    sweep.Start();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return sweep.IsDone(); }));
    sweep.Stop(true);
    EXPECT_EQ(passes, 2);
    std::lock_guard guard(sleeper.lock);
    // Five 500 ms steps after the first pass, one after the second.
    EXPECT_EQ(sleeper.sleeps, std::vector<int>(6, netscan::kLoopPauseStepMs));
}

TEST(DiscoverySweep, FeedsTheDeviceTableAndRowsAgeOut)
{
    FakeProbes probes;
    probes.hosts = {{"10.1.0.7", "aabbccddee01"}, {"10.1.0.8", "02b4e9000001"}};
    RecordingSleeper sleeper;
    netscan::DeviceTable table([] { return 1; });
    std::vector<std::string> prefixes{"10.1.0."};
    netscan::SweepFeeds feeds{[&] { return std::vector<netscan::SweepTarget>{Target("10.1.0.")}; },
                              [&](std::vector<NetDeviceRecord> found) { table.AddScanResults(found, prefixes); },
                              [&] { table.AgeRows(); }};
    netscan::DiscoverySweep sweep(probes, sleeper, feeds, {4, false});
    sweep.ScanPass();
    ASSERT_EQ(table.Size(), 1u); // the maker's MAC is left to the discovery replies
    // The pass adds the row and then ages it, so its life is already one below that of a new row.
    EXPECT_EQ(table.Rows()[0].timeout, netscan::kNewRowLife - 1);
    sweep.ScanPass();
    EXPECT_EQ(table.Rows()[0].timeout, netscan::kRefreshedRowLife - 1);
    probes.hosts.clear();
    int passes = 0;
    // After the second pass the life is 14, and passes without the host take it down to 0, so the
    // row goes after 14. The bound of 20 ends the loop if the row does not age out.
    while (table.Size() > 0 && passes < 20) {
        sweep.ScanPass();
        ++passes;
    }
    EXPECT_EQ(passes, netscan::kRefreshedRowLife - 1);
}

} // namespace
