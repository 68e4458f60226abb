/*
 * Draws a random but bounded run of the link model, a peer, the objects it pushes and a program,
 * from a stream of choices, and puts a run into one line of text. ChooseScenario draws the length
 * first, then the peer, the program and the pushes, since each later part is sized by the ones
 * before it. The stream is the only state the draws share: adding, dropping or moving a draw
 * shifts what the later ones get, so a given seed or input then yields another run. Describe goes
 * the other way and draws nothing, so it also serves scenarios a test wrote by hand.
 */
#include "LinkModelScenario.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <sstream>

namespace linkmodel {

// Each choice takes four bytes, highest first, however small n is, so changing the bytes of one
// choice leaves the others in place. The bytes 0, 0, 1, 5 make 261, which gives 61 for n = 100.
// Past the end the bytes count as zero, so each further choice is 0, the first option of a table.
// n must not be 0, because of the remainder.
std::uint32_t ByteChoices::Below(std::uint32_t n)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | (at_ < size_ ? data_[at_++] : 0u);
    return value % n;
}

namespace {

constexpr std::uint32_t kBoundMs = 8000;
// Paces at the edges: at once, about a live cycle, a keep-alive interval, half the bound and more.
constexpr std::uint32_t kExtremePaces[] = {1, 100, 500, 1000, 1500, 2500, 4000, 5000};

// A number from lo to hi, spread evenly over the powers of ten between.
std::uint32_t LogUniform(Choices& choices, std::uint32_t lo, std::uint32_t hi)
{
    // The 10001 steps include both 0 and 1, so lo and hi can both come out. From 1 to 5000 a
    // fraction of 0.5 gives 1 * sqrt(5000), rounded to 71. lo must be above 0, and hi is made a
    // double so that hi / lo keeps its fraction.
    const double fraction = choices.Below(10001) / 10000.0;
    return static_cast<std::uint32_t>(std::lround(lo * std::pow(double(hi) / lo, fraction)));
}

// Each entry is equally likely, so a value listed twice comes up twice as often; the tables below
// set their weights that way.
template <typename T, std::size_t N>
T OneOf(Choices& choices, const T (&options)[N])
{
    return options[choices.Below(N)];
}

std::vector<std::uint32_t> ReadObjects(const ProgramSetup& program)
{
    // Takes the first liveBlocks entries of the table, so the count must stay within its three.
    std::vector<std::uint32_t> keys(std::begin(objects::kLiveBlocks), std::begin(objects::kLiveBlocks) + program.liveBlocks);
    if (program.shortStatus)
        keys.push_back(objects::kShortStatus);
    if (program.longStatus)
        keys.push_back(objects::kLongStatus);
    return keys;
}

// writePaceMs is a divisor here and must be at least 1.
ProgramSetup ChooseProgram(Choices& choices, std::uint32_t writePaceMs)
{
    ProgramSetup program;
    program.placed = choices.Below(5) == 0;
    program.v1 = choices.Below(2) == 0;
    // The connect read is listed twice and so gets two chances in five.
    const std::uint32_t between[] = {objects::kConnectRead, objects::kConnectRead, objects::kLiveBlocks[0],
                                     KeyOf(objects::kLoadedId, 1), KeyOf(objects::kUnreadId, 7)};
    program.betweenKey = OneOf(choices, between);
    program.liveBlocks = static_cast<int>(choices.Below(4));
    program.livePeriodMs = choices.Below(3) == 0 ? 1000 : 100;
    program.shortStatus = choices.Below(2) == 0;
    program.longStatus = choices.Below(2) == 0;
    // None in a third of the runs, else 1 to 6 a minute; the loads and Repushes below follow the
    // same pattern.
    program.burstsPerMinute = choices.Below(3) == 0 ? 0 : 1 + choices.Below(6);
    // A burst the peer works off within half a minute, or the ten to twelve clicks of a user.
    program.largestBurst = choices.Below(3) == 0 ? 12 : std::clamp<std::uint32_t>(30000 / writePaceMs, 1, 500);
    program.loadsPerMinute = choices.Below(3) == 0 ? 0 : 1 + choices.Below(2);
    program.repushesPerMinute = choices.Below(3) == 0 ? 0 : 1 + choices.Below(2);
    // At most about twenty seconds of the peer's work: at 1000 ms a write up to 20 writes, at 5000
    // ms up to 4, and never more than 60.
    program.largestRepush = std::clamp<std::uint32_t>(20000 / writePaceMs, 1, 60);
    program.repushWritesPerTick = choices.Below(2) == 0 ? 0 : 1 + choices.Below(5);
    program.questionsPerMinute = choices.Below(2) == 0 ? 0 : 1 + choices.Below(6);
    program.sendNow = choices.Below(4) == 0;
    program.seed = choices.Below(0x7FFFFFFF);
    return program;
}

PushSource ChoosePush(Choices& choices, const PeerSetup& peer, Time lengthMs)
{
    // onMs and offMs start at 0, which means on for good; the first case below relies on that.
    PushSource push;
    push.kind = static_cast<PushSource::Kind>(choices.Below(4));
    const std::uint32_t keys[] = {objects::kLiveBlocks[0], objects::kLiveBlocks[1], objects::kLiveBlocks[2],
                                  objects::kShortStatus,   objects::kLongStatus,    objects::kSerial,
                                  objects::kConnectRead,   KeyOf(objects::kLoadedId, 1), KeyOf(objects::kUnreadId, 0)};
    push.key = OneOf(choices, keys);
    push.periodMs = LogUniform(choices, 5, 10000);
    push.startMs = choices.Below(lengthMs);
    switch (choices.Below(3)) {
    case 0: break; // for good
    // On for exactly one period, then off for longer than a run lasts. DescribePush knows this
    // case by the equal times and an off time above 1000000, which the random off times, at most
    // 20000, never reach.
    case 1: push.onMs = push.periodMs; push.offMs = 0x7FFFFFFF; break; // once
    default: push.onMs = LogUniform(choices, 100, 20000); push.offMs = LogUniform(choices, 100, 20000); break;
    }
    // Up to and including the slower of the two paces, so the pushed value can come before, with
    // or after the peer's next answer.
    push.delayMs = choices.Below(std::max(peer.paceMs, peer.writePaceMs) + 1);
    push.percent = choices.Below(101);
    // The second choice is drawn only for a hanging peer.
    push.afterHang = peer.kind == PeerKind::Hanging && choices.Below(2) == 0;
    if (push.kind == PushSource::Kind::EachValueRead && choices.Below(2) == 0)
        push.key = 0; // every object it is read
    return push;
}

// Pushes of every object the program reads, at one period.
void PushEveryReadObject(std::vector<PushSource>& pushes, const ProgramSetup& program, std::uint32_t periodMs,
                         Time startMs, bool afterHang)
{
    // The kind stays Bursts and onMs stays 0, so these pushes go on for good, and as they share
    // start and period they fall due together.
    for (const std::uint32_t key : ReadObjects(program)) {
        PushSource push;
        push.key = key;
        push.periodMs = periodMs;
        push.startMs = startMs;
        push.afterHang = afterHang;
        pushes.push_back(push);
    }
}

// Slow enough to be seen growing, fast enough to go past the bound within the time left.
std::uint32_t ChooseGrowth(Choices& choices, Time leftMs)
{
    // Counts one second less than is left, and at least one, so the division below never meets
    // zero.
    const std::uint32_t seconds = std::max<std::uint32_t>(leftMs / 1000, 2) - 1;
    // The least growth adds up to twice the bound in that time: with 12 s left, 16000 / 11 gives
    // 1454 ms per second. With much time left the floor of 20 applies.
    const std::uint32_t least = std::max<std::uint32_t>(20, 2 * kBoundMs / seconds);
    // The upper end is raised to least when that is above 2000, so the range never turns over.
    return LogUniform(choices, least, std::max<std::uint32_t>(least, 2000));
}

PeerSetup ChoosePeer(Choices& choices, Time lengthMs, bool extreme)
{
    PeerSetup peer;
    peer.kind = static_cast<PeerKind>(choices.Below(kPeerKinds));
    peer.paceMs = extreme ? OneOf(choices, kExtremePaces) : LogUniform(choices, 1, 5000);
    switch (choices.Below(3)) {
    case 0: peer.writePaceMs = peer.paceMs; break;
    case 1: peer.writePaceMs = 1000; break; // writes that take a second each
    default: peer.writePaceMs = LogUniform(choices, 1, 5000); break;
    }
    // The shortest chosen run is 30 s, so the change comes at 17999 ms at the latest.
    peer.changesAtMs = 3000 + choices.Below(lengthMs / 2); // at least 12 s before the end
    peer.network = static_cast<NetworkSide>(choices.Below(3));
    peer.ackLoadAfterValues = choices.Below(2) == 0;
    const std::uint32_t refused[] = {0, 0, 0, 50, 100};
    peer.refusedLoadPercent = OneOf(choices, refused);
    // Keeps the values of one load within about a minute at the pace drawn above: at 5000 ms a
    // packet up to 12 values, at 200 ms or less up to 300.
    peer.loadValues = static_cast<std::uint16_t>(1 + choices.Below(std::clamp<std::uint32_t>(60000 / peer.paceMs, 1, 300)));
    peer.loadBringsLiveBlocks = choices.Below(3) == 0;
    peer.loadBringsConnectRead = choices.Below(2) == 0;
    peer.readErrorPercent = choices.Below(3) == 0 ? choices.Below(21) : 0;
    const WriteAnswers writes[] = {WriteAnswers::Acknowledge, WriteAnswers::Acknowledge, WriteAnswers::LeaveSomeOut,
                                   WriteAnswers::LeaveAllOut, WriteAnswers::Refuse,      WriteAnswers::RefuseSome};
    peer.writes = OneOf(choices, writes);
    peer.writePercent = choices.Below(101);
    peer.keepAliveValue = choices.Below(4) == 0;
    peer.seed = choices.Below(0x7FFFFFFF);
    // A slowing peer starts quick, even with an extreme pace, so that its growth is what makes it
    // late. The program's bursts are sized later, by the write pace left here.
    if (peer.kind == PeerKind::Slowing) {
        peer.paceMs = std::min<std::uint32_t>(peer.paceMs, 300);
        peer.writePaceMs = std::min<std::uint32_t>(peer.writePaceMs, 300);
    }
    // Must come after changesAtMs is set, as the growth depends on the time left from then on.
    if (peer.kind == PeerKind::Slowing || peer.kind == PeerKind::Lagging)
        peer.growthMsPerSecond = ChooseGrowth(choices, lengthMs - peer.changesAtMs);
    return peer;
}

// Reads the peer's kind and final paces and the program's objects, so both must be chosen before.
void ChoosePushes(Choices& choices, PeerSetup& peer, const ProgramSetup& program, Time lengthMs, bool extreme)
{
    for (std::uint32_t pushes = choices.Below(4); pushes > 0; --pushes)
        peer.pushes.push_back(ChoosePush(choices, peer, lengthMs));
    if (choices.Below(4) == 0)
        PushEveryReadObject(peer.pushes, program, LogUniform(choices, 50, 5000), choices.Below(lengthMs),
                            peer.kind == PeerKind::Hanging && choices.Below(2) == 0);
    // Pushed every 500 ms for good, also when the program reads fewer than three live blocks and
    // so never asks for this one.
    if (extreme) // a pushed live block, as some families push their meters
        peer.pushes.push_back({PushSource::Kind::Bursts, objects::kLiveBlocks[2], 500, choices.Below(50)});
}

const char* NameOf(PeerKind kind)
{
    // The tables of names here and below are indexed by the enumerator's value: they must keep the
    // enum's order and grow with it.
    const char* names[] = {"answering", "hanging", "slowing", "lagging"};
    return names[static_cast<int>(kind)];
}

const char* NameOf(WriteAnswers writes)
{
    const char* names[] = {"acknowledged", "some unanswered", "unanswered", "refused", "some refused"};
    return names[static_cast<int>(writes)];
}

const char* NameOf(PushSource::Kind kind)
{
    // These end in a space because the object follows directly; Bursts, the plain case, has no
    // name.
    const char* names[] = {"", "each read ", "from each load ", "during writes "};
    return names[static_cast<int>(kind)];
}

std::string ObjectText(std::uint32_t key)
{
    return "(" + std::to_string(IdOf(key)) + "," + std::to_string(SidOf(key)) + ")";
}

void DescribePeer(std::ostream& text, const PeerSetup& peer)
{
    text << NameOf(peer.kind) << " peer, " << peer.paceMs << " ms a packet, " << peer.writePaceMs << " ms a write";
    if (peer.kind == PeerKind::Hanging) {
        const char* network[] = {"silent", "its network side answering keep-alives",
                                 "its network side answering object 0"};
        text << ", hangs at " << peer.changesAtMs << " ms " << network[static_cast<int>(peer.network)];
    }
    if (peer.kind == PeerKind::Slowing)
        text << ", " << peer.growthMsPerSecond << " ms slower each second from " << peer.changesAtMs << " ms";
    if (peer.kind == PeerKind::Lagging)
        text << ", its path " << peer.growthMsPerSecond << " ms slower each second from " << peer.changesAtMs << " ms";
    text << ", loads of " << peer.loadValues << (peer.loadBringsLiveBlocks ? " + the live blocks" : "")
         << (peer.loadBringsConnectRead ? " + (5,11)" : "") << " acknowledged "
         << (peer.ackLoadAfterValues ? "after" : "before") << " their values, " << peer.refusedLoadPercent
         << "% refused, " << peer.readErrorPercent << "% of reads refused, writes " << NameOf(peer.writes);
    if (peer.writes == WriteAnswers::LeaveSomeOut || peer.writes == WriteAnswers::RefuseSome)
        text << " (" << peer.writePercent << "%)";
    text << (peer.keepAliveValue ? ", keep-alive answered with a value" : "");
}

void DescribePush(std::ostream& text, const PushSource& push)
{
    // A key of 0 stands for every object read, as ChoosePush sets it.
    text << " " << NameOf(push.kind) << (push.key ? ObjectText(push.key) : "(each)");
    if (push.kind == PushSource::Kind::Bursts || push.kind == PushSource::Kind::FromLoadStart)
        text << "/" << push.periodMs << "ms";
    // A single push of (48,100) with a period of 200 reads "(48,100)/200ms from 5000 once".
    if (push.kind == PushSource::Kind::Bursts)
        text << " from " << push.startMs << (push.onMs == push.periodMs && push.offMs > 1000000 ? " once" : "");
    if (push.onMs && push.onMs != push.periodMs)
        text << " on " << push.onMs << " off " << push.offMs;
    if (push.kind != PushSource::Kind::Bursts)
        text << " +" << push.delayMs << "ms";
    if (push.kind == PushSource::Kind::DuringWrites)
        text << " " << push.percent << "%";
    if (push.afterHang)
        text << " after the hang";
}

void DescribeProgram(std::ostream& text, const ProgramSetup& program)
{
    const char* steps[] = {"a burst of ", "a load", "a Repush of ", "a question"};
    // ChooseScenario leaves steps empty; only a scenario written out by hand has any.
    for (const ProgramStep& step : program.steps) {
        text << " at " << step.atMs << " ms " << steps[static_cast<int>(step.kind)];
        if (step.kind == ProgramStep::Kind::Burst || step.kind == ProgramStep::Kind::Repush)
            text << step.count << " writes";
        text << ",";
    }
    text << " " << (program.placed ? "placed" : "loads")
         << (program.v1 ? ", reads " + ObjectText(program.betweenKey) + " in its load" : "") << ", "
         << program.liveBlocks << " live blocks/" << program.livePeriodMs << "ms"
         << (program.shortStatus ? ", status/1s" : "") << (program.longStatus ? ", status/10s" : "") << ", bursts "
         << program.burstsPerMinute << "/min of up to " << program.largestBurst << ", loads " << program.loadsPerMinute
         << "/min, Repushes " << program.repushesPerMinute << "/min of up to " << program.largestRepush
         << (program.repushWritesPerTick ? " (" + std::to_string(program.repushWritesPerTick) + " a tick)" : "")
         << ", questions " << program.questionsPerMinute << "/min" << (program.sendNow ? ", sends at once" : "");
}

} // namespace

Scenario ChooseScenario(Choices& choices, int maxSeconds)
{
    Scenario scenario;
    // Whole seconds, from 30 up to one below maxSeconds: 60 gives 30 to 59. The inner 1 keeps the
    // argument of Below above zero when maxSeconds is 30 or less.
    scenario.lengthMs = 1000 * (30 + choices.Below(static_cast<std::uint32_t>(std::max(maxSeconds - 30, 1))));
    // A quarter of the runs take extreme choices: the edge paces, a pushed live block.
    const bool extreme = choices.Below(4) == 0;
    scenario.peer = ChoosePeer(choices, scenario.lengthMs, extreme);
    scenario.program = ChooseProgram(choices, scenario.peer.writePaceMs);
    ChoosePushes(choices, scenario.peer, scenario.program, scenario.lengthMs, extreme);
    return scenario;
}

std::string Describe(const Scenario& scenario)
{
    std::ostringstream text;
    DescribePeer(text, scenario.peer);
    text << ", pushes:";
    for (const PushSource& push : scenario.peer.pushes)
        DescribePush(text, push);
    text << "; program:";
    DescribeProgram(text, scenario.program);
    // Cuts to whole seconds, which loses nothing for a chosen length. The seeds of the peer and
    // the program are not part of the text.
    text << "; " << scenario.lengthMs / 1000 << " s";
    return text.str();
}

} // namespace linkmodel
