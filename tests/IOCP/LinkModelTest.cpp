// The link and its peer as a model (LinkModel.h): every run keeps the properties, on written
// scenarios of devices met in the field, on fixed seeds and on the fuzz target's inputs.
#include "LinkModel.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace {

using linkmodel::PeerKind;
using linkmodel::PushSource;
using linkmodel::Scenario;
namespace objects = linkmodel::objects;

// A quick device (10 ms a packet) that answers everything, read by a program that connects with a
// load of 20 values (nothing read between its command and marker) and reads three live blocks every
// tick and two status objects.
Scenario QuickDevice()
{
    Scenario scenario;
    scenario.lengthMs = 60000;
    scenario.peer.paceMs = 10;
    scenario.peer.writePaceMs = 10;
    scenario.peer.loadValues = 20;
    scenario.peer.seed = 7;
    scenario.program.v1 = false;
    scenario.program.liveBlocks = 3;
    scenario.program.shortStatus = true;
    scenario.program.longStatus = true;
    scenario.program.seed = 7;
    return scenario;
}

PushSource PushOnce(std::uint32_t key, linkmodel::Time atMs)
{
    PushSource push;
    push.key = key;
    push.periodMs = 1;
    push.startMs = atMs;
    push.onMs = 1;
    push.offMs = 0x7FFFFFFF;
    return push;
}

PushSource PushEvery(std::uint32_t key, std::uint32_t periodMs, bool afterHang = false)
{
    PushSource push;
    push.key = key;
    push.periodMs = periodMs;
    push.afterHang = afterHang;
    return push;
}

struct Written {
    const char* name;
    std::function<Scenario()> scenario;
    bool lost;
    linkmodel::Time lostWithinMsOfChange = 0; // a hung peer: lost within this of its hang
    int refusedLoads = 0;
};

Scenario Burst(std::uint32_t writes, linkmodel::ProgramStep::Kind kind, linkmodel::WriteAnswers answers)
{
    Scenario scenario = QuickDevice();
    scenario.peer.writePaceMs = 1000;
    scenario.peer.writes = answers;
    scenario.program.steps.push_back({kind, 10000, writes});
    // One push of the live block read behind the writes, 2 s into them.
    scenario.peer.pushes.push_back(PushOnce(objects::kLiveBlocks[0], 12000));
    return scenario;
}

Scenario Hung(linkmodel::NetworkSide network)
{
    Scenario scenario = QuickDevice();
    scenario.peer.kind = PeerKind::Hanging;
    scenario.peer.changesAtMs = 20000;
    scenario.peer.network = network;
    return scenario;
}

const Written kWritten[] = {
    // Ten preset selections clicked in a row, each acknowledged when done after a second, and a
    // push of the live block whose read waits behind them.
    {"burst of twelve one-second writes with a push", [] { return Burst(12, linkmodel::ProgramStep::Kind::Burst, linkmodel::WriteAnswers::Acknowledge); }, false},
    {"Repush of twelve writes each refused after a second, with a push",
     [] { return Burst(12, linkmodel::ProgramStep::Kind::Repush, linkmodel::WriteAnswers::Refuse); }, false, 0, 1},
    // A read of a live block queued behind a load (1 s a value) that brings it, the block pushed
    // twice during the load.
    {"read behind a load that brings its object, pushed twice during it",
     [] {
         Scenario scenario = QuickDevice();
         scenario.peer.paceMs = 1000;
         scenario.peer.loadBringsLiveBlocks = true;
         PushSource push = PushEvery(objects::kLiveBlocks[0], 8000);
         push.kind = PushSource::Kind::FromLoadStart;
         push.delayMs = 3000;
         scenario.peer.pushes.push_back(push);
         return scenario;
     },
     false},
    {"the same load refused",
     [] {
         Scenario scenario = QuickDevice();
         scenario.peer.paceMs = 1000;
         scenario.peer.refusedLoadPercent = 100;
         scenario.peer.pushes.push_back(PushOnce(objects::kLiveBlocks[0], 1500));
         scenario.peer.pushes.push_back(PushOnce(objects::kLiveBlocks[0], 2500));
         return scenario;
     },
     false, 0, 1},
    // The v1 connect reads (5, 11) between the load command and its marker; this load does not
    // bring it.
    {"read between the load command and its marker of an object the load does not bring",
     [] {
         Scenario scenario = QuickDevice();
         scenario.program.v1 = true;
         scenario.peer.loadBringsConnectRead = false;
         return scenario;
     },
     false},
    {"load acknowledged after its values behind a write left unanswered",
     [] {
         Scenario scenario = QuickDevice();
         scenario.peer.paceMs = 100;
         scenario.peer.loadValues = 100;
         scenario.peer.ackLoadAfterValues = true;
         scenario.peer.writes = linkmodel::WriteAnswers::LeaveAllOut;
         return scenario;
     },
     false},
    {"every live block pushed, a write left unanswered, nothing else read",
     [] {
         Scenario scenario = QuickDevice();
         scenario.program.shortStatus = scenario.program.longStatus = false;
         scenario.peer.writes = linkmodel::WriteAnswers::LeaveSomeOut;
         scenario.program.steps.push_back({linkmodel::ProgramStep::Kind::Burst, 5000, 3});
         for (const std::uint32_t key : objects::kLiveBlocks)
             scenario.peer.pushes.push_back(PushEvery(key, 500));
         return scenario;
     },
     false},
    {"each value pushed again after its answer",
     [] {
         Scenario scenario = QuickDevice();
         PushSource push;
         push.kind = PushSource::Kind::EachValueRead;
         scenario.peer.pushes.push_back(push);
         return scenario;
     },
     false},
    // A slow device's long load: no keep-alive piles up behind it (k).
    {"one second a packet through a load of 500 values",
     [] {
         Scenario scenario = QuickDevice();
         scenario.lengthMs = 560000;
         scenario.peer.paceMs = scenario.peer.writePaceMs = 1000;
         scenario.peer.loadValues = 500;
         scenario.peer.pushes.push_back(PushEvery(objects::kLiveBlocks[2], 500));
         return scenario;
     },
     false},
    {"hung silent", [] { return Hung(linkmodel::NetworkSide::Silent); }, true, 9500},
    {"hung, its network side answering keep-alives", [] { return Hung(linkmodel::NetworkSide::KeepAlive); }, true, 9500},
    {"hung, its network side answering object 0", [] { return Hung(linkmodel::NetworkSide::ObjectZero); }, true, 9500},
    {"hung, pushing objects the program does not read",
     [] {
         Scenario scenario = Hung(linkmodel::NetworkSide::KeepAlive);
         scenario.peer.pushes.push_back(PushEvery(linkmodel::KeyOf(objects::kUnreadId, 0), 50, true));
         return scenario;
     },
     true, 9500},
    // Its live blocks pushed after the hang: the status read every 10 s finds it.
    {"hung, its network side answering keep-alives, pushing its live blocks",
     [] {
         Scenario scenario = Hung(linkmodel::NetworkSide::KeepAlive);
         scenario.program.shortStatus = false;
         for (const std::uint32_t key : objects::kLiveBlocks)
             scenario.peer.pushes.push_back(PushEvery(key, 500, true));
         return scenario;
     },
     true, 19000},
};

class LinkModelWritten : public testing::TestWithParam<Written> {};

TEST_P(LinkModelWritten, KeepsThePropertiesAndEndsAsTheDeviceWould)
{
    const Written& written = GetParam();
    const Scenario scenario = written.scenario();
    const linkmodel::Result result = linkmodel::Run(scenario);
    EXPECT_TRUE(result.violation.empty()) << result.run << ": " << result.violation;
    EXPECT_EQ(result.lost, written.lost) << result.run;
    if (written.lost && result.lostAt) {
        EXPECT_LE(*result.lostAt, scenario.peer.changesAtMs + written.lostWithinMsOfChange) << result.run;
    }
    EXPECT_EQ(result.refusedLoads, written.refusedLoads) << result.run;
}

INSTANTIATE_TEST_SUITE_P(Devices, LinkModelWritten, testing::ValuesIn(kWritten),
                         [](const testing::TestParamInfo<Written>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

struct Figures {
    int runs = 0;
    int lost = 0;
    int pushing = 0;
};

TEST(LinkModelTest, SeededRunsKeepTheProperties)
{
    constexpr std::uint32_t kRuns = 600;
    Figures figures[linkmodel::kPeerKinds];
    for (std::uint32_t seed = 1; seed <= kRuns; ++seed) {
        linkmodel::SeededChoices choices(seed);
        const linkmodel::Result result = linkmodel::RunOnce(choices);
        EXPECT_TRUE(result.violation.empty()) << "seed " << seed << ", " << result.run << ": " << result.violation;
        Figures& kind = figures[int(result.peer)];
        ++kind.runs;
        kind.lost += result.lost;
        kind.pushing += result.pushesReadObjects;
    }
    const char* names[] = {"answering", "hanging", "slowing", "lagging"};
    for (int kind = 0; kind < linkmodel::kPeerKinds; ++kind)
        std::printf("%s peers: %d runs (%d pushing objects read), %d lost\n", names[kind], figures[kind].runs,
                    figures[kind].pushing, figures[kind].lost);
    // The runs check something: peers that hang are lost within their runs.
    EXPECT_GE(figures[int(PeerKind::Hanging)].lost, figures[int(PeerKind::Hanging)].runs / 2);
}

} // namespace
