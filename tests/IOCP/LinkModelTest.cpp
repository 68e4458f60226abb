// The link and its peer as a model (LinkModel.h): every run keeps the properties, on written
// scenarios of devices met in the field, on fixed seeds and on the fuzz target's inputs.
#include "LinkModel.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

using linkmodel::PeerKind;
using linkmodel::PushSource;
using linkmodel::Scenario;
namespace objects = linkmodel::objects;

// Runs scenarios; the first run that breaks a property leaves what it sent and received, and where
// the link stood, in a trace file of the build folder named after it, for whoever looks into it.
class TracedRuns {
public:
    linkmodel::Result Run(const Scenario& scenario, const std::string& name)
    {
        linkmodel::Result result = linkmodel::Run(scenario);
        if ((result.violation.empty() && !std::getenv("TRACE_ALL")) || traced_)
            return result;
        traced_ = true;
        const std::filesystem::path path = std::filesystem::path(SONVARD_BINARY_DIR) / ("link-model-" + name + ".trace");
        std::ofstream trace(path);
        linkmodel::Run(scenario, &trace);
        result.violation += " (trace: " + path.string() + ")";
        return result;
    }

private:
    bool traced_ = false;
};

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

// How the link ends with a written device.
enum class Ends {
    Kept,
    Lost,
    KeptOrLost, // a device the link states it may lose: it pushes an object more often than it answers
};

struct Written {
    const char* name;
    std::function<Scenario()> scenario;
    Ends ends;
    linkmodel::Time lostWithinMsOfChange = 0; // a hung peer: lost within this of its hang
    int refusedLoads = 0;
};

void PrintTo(const Written& written, std::ostream* out) { *out << written.name; }

// The name as a test's or a file's: letters and digits, the rest underscores.
std::string NameOf(const Written& written)
{
    std::string name;
    for (const char* c = written.name; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

Scenario Burst(std::uint32_t writes, linkmodel::ProgramStep::Kind kind, linkmodel::WriteAnswers answers)
{
    Scenario scenario = QuickDevice();
    scenario.peer.writePaceMs = 1000;
    scenario.peer.writes = answers;
    scenario.program.steps.push_back({kind, 10000, writes});
    scenario.program.repushWritesPerTick = 1; // the values written from a job thread, the cycle's reads between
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
    {"burst of twelve one-second writes with a push", [] { return Burst(12, linkmodel::ProgramStep::Kind::Burst, linkmodel::WriteAnswers::Acknowledge); }, Ends::Kept},
    {"Repush of twelve writes each refused after a second, with a push",
     [] { return Burst(12, linkmodel::ProgramStep::Kind::Repush, linkmodel::WriteAnswers::Refuse); }, Ends::Kept, 0, 1},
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
     Ends::Kept},
    {"the same load refused",
     [] {
         Scenario scenario = QuickDevice();
         scenario.peer.paceMs = 1000;
         scenario.peer.refusedLoadPercent = 100;
         scenario.peer.pushes.push_back(PushOnce(objects::kLiveBlocks[0], 1500));
         scenario.peer.pushes.push_back(PushOnce(objects::kLiveBlocks[0], 2500));
         return scenario;
     },
     Ends::Kept, 0, 1},
    // The v1 connect reads (5, 11) between the load command and its marker; this load does not
    // bring it.
    {"read between the load command and its marker of an object the load does not bring",
     [] {
         Scenario scenario = QuickDevice();
         scenario.program.v1 = true;
         scenario.peer.loadBringsConnectRead = false;
         return scenario;
     },
     Ends::Kept},
    {"load acknowledged after its values behind a write left unanswered",
     [] {
         Scenario scenario = QuickDevice();
         scenario.peer.paceMs = 100;
         scenario.peer.loadValues = 100;
         scenario.peer.ackLoadAfterValues = true;
         scenario.peer.writes = linkmodel::WriteAnswers::LeaveAllOut;
         return scenario;
     },
     Ends::Kept},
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
     Ends::Kept},
    {"each value pushed again after its answer",
     [] {
         Scenario scenario = QuickDevice();
         PushSource push;
         push.kind = PushSource::Kind::EachValueRead;
         scenario.peer.pushes.push_back(push);
         return scenario;
     },
     Ends::Kept},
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
     Ends::Kept},
    // Devices whose pushes the link may take for answers (its stated limit), slow or erring:
    // each value of a read is an error, a live block pushed every 500 ms;
    {"reads answered with errors while a live block is pushed",
     [] {
         Scenario scenario = QuickDevice();
         scenario.peer.paceMs = scenario.peer.writePaceMs = 1000;
         scenario.peer.readErrorPercent = 100;
         scenario.program.shortStatus = scenario.program.longStatus = false;
         scenario.peer.pushes.push_back(PushEvery(objects::kLiveBlocks[2], 500));
         return scenario;
     },
     Ends::Kept},
    // every object of the cycle pushed from 9 s on, a question waiting behind the reads of them;
    {"every object of the cycle pushed, a question behind their reads",
     [] {
         Scenario scenario = QuickDevice();
         scenario.peer.paceMs = 1700;
         scenario.peer.writePaceMs = 1000;
         scenario.peer.loadValues = 1;
         scenario.program.livePeriodMs = 1000;
         scenario.program.longStatus = false;
         scenario.program.steps.push_back({linkmodel::ProgramStep::Kind::Question, 4800});
         for (const std::uint32_t key :
              {objects::kLiveBlocks[0], objects::kLiveBlocks[1], objects::kLiveBlocks[2], objects::kShortStatus}) {
             PushSource push = PushEvery(key, 250);
             push.startMs = 9000;
             scenario.peer.pushes.push_back(push);
         }
         return scenario;
     },
     Ends::KeptOrLost},
    // a live block pushed six times as often as the peer answers a read.
    {"a live block pushed faster than the peer answers its reads",
     [] {
         Scenario scenario = QuickDevice();
         scenario.peer.paceMs = scenario.peer.writePaceMs = 300;
         scenario.program.liveBlocks = 1;
         scenario.program.shortStatus = scenario.program.longStatus = false;
         scenario.peer.pushes.push_back(PushEvery(objects::kLiveBlocks[0], 50));
         return scenario;
     },
     Ends::Kept},
    // Each value of the live block pushed again 260 ms after its answer, by a peer that answers a
    // packet every 210 ms: a push comes whenever a read of the block is the first owed, the link
    // takes two values for each answer and the program reads the block again before the peer
    // answered it, as the record's header says. The peer is kept all the same.
    {"each value of a live block pushed again, a little slower than the peer answers",
     [] {
         Scenario scenario = QuickDevice();
         scenario.peer.paceMs = scenario.peer.writePaceMs = 210;
         scenario.program.liveBlocks = 1;
         scenario.program.shortStatus = scenario.program.longStatus = false;
         PushSource push;
         push.kind = PushSource::Kind::EachValueRead;
         push.key = objects::kLiveBlocks[0];
         push.delayMs = 260;
         scenario.peer.pushes.push_back(push);
         return scenario;
     },
     Ends::Kept},
    // Faults the link's record once had. Five one-second writes, the serial asked behind them and
    // pushed once: the push answers the
    // question and passes the writes. The serial is asked again and the same five objects are
    // written again; the first write's late acknowledge is taken for the second write of its
    // object, which passes the second question the peer still holds (a keep-alive then leaves).
    {"late acknowledge of a passed write taken for a later write of its object",
     [] {
         Scenario scenario = QuickDevice();
         scenario.peer.writePaceMs = 1000;
         scenario.program.liveBlocks = 0;
         scenario.program.shortStatus = scenario.program.longStatus = false;
         using Step = linkmodel::ProgramStep::Kind;
         scenario.program.steps = {{Step::Burst, 10000, 5}, {Step::Question, 10000}, {Step::Question, 10600},
                                   {Step::Burst, 10600, 5}};
         scenario.peer.pushes.push_back(PushOnce(objects::kSerial, 10500));
         return scenario;
     },
     Ends::Kept},
    // A Repush of three writes refused after a second each, written one a tick from a job thread,
    // and a write of (26, 0) between; a push of the live block whose read waits behind them passes
    // them, and (26, 0) is written again behind the Repush's marker: the late error of the first
    // write of (26, 0) is taken for the second's, which passes the marker the peer still holds,
    // and the Repush is read as answered.
    {"Repush refused write by write, one of its objects written again behind its marker",
     [] {
         Scenario scenario = QuickDevice();
         scenario.peer.writePaceMs = 1000;
         scenario.peer.writes = linkmodel::WriteAnswers::Refuse;
         scenario.program.liveBlocks = 1;
         scenario.program.shortStatus = scenario.program.longStatus = false;
         scenario.program.repushWritesPerTick = 1;
         using Step = linkmodel::ProgramStep::Kind;
         scenario.program.steps = {{Step::Repush, 10000, 3}, {Step::Burst, 10000, 1}, {Step::Burst, 10200, 1}};
         scenario.peer.pushes.push_back(PushOnce(objects::kLiveBlocks[0], 10150));
         return scenario;
     },
     Ends::Kept, 0, 1},
    {"hung silent", [] { return Hung(linkmodel::NetworkSide::Silent); }, Ends::Lost, 9500},
    {"hung, its network side answering keep-alives", [] { return Hung(linkmodel::NetworkSide::KeepAlive); }, Ends::Lost, 9500},
    {"hung, its network side answering object 0", [] { return Hung(linkmodel::NetworkSide::ObjectZero); }, Ends::Lost, 9500},
    {"hung, pushing objects the program does not read",
     [] {
         Scenario scenario = Hung(linkmodel::NetworkSide::KeepAlive);
         scenario.peer.pushes.push_back(PushEvery(linkmodel::KeyOf(objects::kUnreadId, 0), 50, true));
         return scenario;
     },
     Ends::Lost, 9500},
    // Its live blocks pushed after the hang: the status read every 10 s finds it.
    {"hung, its network side answering keep-alives, pushing its live blocks",
     [] {
         Scenario scenario = Hung(linkmodel::NetworkSide::KeepAlive);
         scenario.program.shortStatus = false;
         for (const std::uint32_t key : objects::kLiveBlocks)
             scenario.peer.pushes.push_back(PushEvery(key, 500, true));
         return scenario;
     },
     Ends::Lost, 19000},
};

class LinkModelDeviceTest : public testing::TestWithParam<Written> {};

TEST_P(LinkModelDeviceTest, KeepsThePropertiesAndEndsAsTheDeviceWould)
{
    const Written& written = GetParam();
    const Scenario scenario = written.scenario();
    const linkmodel::Result result = TracedRuns().Run(scenario, NameOf(written));
    EXPECT_TRUE(result.violation.empty()) << result.run << ": " << result.violation;
    if (written.ends != Ends::KeptOrLost) {
        EXPECT_EQ(result.lost, written.ends == Ends::Lost) << result.run;
    }
    if (written.ends == Ends::Lost && result.lostAt) {
        EXPECT_LE(*result.lostAt, scenario.peer.changesAtMs + written.lostWithinMsOfChange) << result.run;
    }
    EXPECT_EQ(result.refusedLoads, written.refusedLoads) << result.run;
}

INSTANTIATE_TEST_SUITE_P(WrittenDevices, LinkModelDeviceTest, testing::ValuesIn(kWritten),
                         [](const testing::TestParamInfo<Written>& info) { return NameOf(info.param); });

// What a number of runs came to, for the figures the test prints.
class Figures {
public:
    void Add(const linkmodel::Result& result)
    {
        Kind& kind = kinds_[int(result.peer)];
        ++kind.runs;
        kind.lost += result.lost;
        kind.excused += result.lossExcused;
        kind.pushing += result.pushesReadObjects;
        kind.broken += !result.broken.empty();
        for (const char property : result.broken)
            ++broken_[static_cast<unsigned char>(property)];
    }
    int Runs(PeerKind peer) const { return kinds_[int(peer)].runs; }
    int Lost(PeerKind peer) const { return kinds_[int(peer)].lost; }
    void Print() const
    {
        const char* names[] = {"answering", "hanging", "slowing", "lagging"};
        for (int kind = 0; kind < linkmodel::kPeerKinds; ++kind)
            std::printf("%s peers: %d runs (%d pushing objects the program reads), %d lost (%d where a push was taken "
                        "for a read's answer), %d breaking a property\n",
                        names[kind], kinds_[kind].runs, kinds_[kind].pushing, kinds_[kind].lost, kinds_[kind].excused,
                        kinds_[kind].broken);
        for (const char property : std::string("abdefghk"))
            if (broken_[static_cast<unsigned char>(property)] > 0)
                std::printf("(%c) broken in %d runs\n", property, broken_[static_cast<unsigned char>(property)]);
    }

private:
    struct Kind {
        int runs = 0;
        int lost = 0;
        int excused = 0;
        int pushing = 0;
        int broken = 0;
    };
    Kind kinds_[linkmodel::kPeerKinds];
    int broken_[256] = {};
};

TEST(LinkModelTest, SeededRunsKeepTheProperties)
{
    constexpr std::uint32_t kRuns = 600;
    Figures figures;
    TracedRuns runs;
    for (std::uint32_t seed = 1; seed <= kRuns; ++seed) {
        linkmodel::SeededChoices choices(seed);
        const linkmodel::Result result =
            runs.Run(linkmodel::ChooseScenario(choices, 240), "seed-" + std::to_string(seed));
        EXPECT_TRUE(result.violation.empty()) << "seed " << seed << ", " << result.run << ": " << result.violation;
        figures.Add(result);
    }
    figures.Print();
    // The runs check something: peers that hang are lost within their runs.
    EXPECT_GE(figures.Lost(PeerKind::Hanging), figures.Runs(PeerKind::Hanging) / 2);
}

// Seeds whose runs once broke a property: those of the model before it judged the link from the
// peer's own account, and those of this one: an error of a read whose push was taken for its
// answer passing the reads behind it (a keep-alive left while they were owed), pushes answering
// the reads of a batch at once and the request behind them timed from there, pushes answering
// reads faster than the peer does (its queue grows), a Repush refused write by write read as
// answered, a hang judged a bound after a push was taken for an answer.
TEST(LinkModelTest, SeedsThatOnceBrokeAPropertyKeepThem)
{
    TracedRuns runs;
    for (const std::uint32_t seed : {288u, 1514u, 1776u, 2052u, 2192u, 2504u, 2513u, 2555u, 3542u, 4006u, 4306u, 4966u,
                                     1476u, 4918u, 5817u, 10506u, 15928u, 17970u, 21132u,
                                     292u, 486u, 568u, 1165u, 2245u, 2506u, 7790u, 14762u, 16862u}) {
        linkmodel::SeededChoices choices(seed);
        const linkmodel::Result result =
            runs.Run(linkmodel::ChooseScenario(choices, 240), "seed-" + std::to_string(seed));
        EXPECT_TRUE(result.violation.empty()) << "seed " << seed << ", " << result.run << ": " << result.violation;
    }
}

// The fuzz target's inputs, as it runs them: extreme runs chosen by hand and runs that once broke a
// property (those of the model before it judged the link from the peer's own account, and the
// same kinds as the seeds above).
TEST(LinkModelTest, TheFuzzTargetsInputsKeepTheProperties)
{
    const std::filesystem::path corpus = std::filesystem::path(SONVARD_SOURCE_DIR) / "fuzz/corpus/fuzz_link_model";
    int inputs = 0;
    TracedRuns runs;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
        std::ifstream file(entry.path(), std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        linkmodel::ByteChoices choices(bytes.data(), bytes.size());
        const linkmodel::Result result =
            runs.Run(linkmodel::ChooseScenario(choices, 45), entry.path().filename().string());
        EXPECT_TRUE(result.violation.empty()) << entry.path().filename() << ", " << result.run << ": " << result.violation;
        ++inputs;
    }
    EXPECT_GE(inputs, 24);
}

} // namespace
