/*
 * Checks without a device which objects the poller asks for and when, by calling Step once per
 * simulated tick and counting or comparing the batch it returns. The poller's counters live in the
 * object and carry over between calls, so what a call returns depends on how many came before it
 * and on their connected, updating and watched flags. The tests therefore first run a poller to a
 * known call and then examine the next one.
 */
#include "models/LivePoller.h"

#include <gtest/gtest.h>

namespace live_poller {

using namespace models;
using model::Obj;

namespace {

// Totals over a run of calls: objects asked for, and calls whose batch had its countdown flag set.
struct PollRun {
    int reads = 0;
    int countdowns = 0;
};

// Takes the poller by reference because the run moves its counters on: 99 calls here leave the
// poller so that the next Step is its hundredth, the one with the long batch.
PollRun Calls(LivePoller& poller, int calls, bool connected, bool updating = false)
{
    PollRun run;
    for (int call = 1; call <= calls; ++call) {
        const LivePoller::Batch batch = poller.Step(connected, updating);
        run.reads += int(batch.reads.size());
        run.countdowns += batch.countdown;
    }
    return run;
}

} // namespace

TEST(LivePollerTest, LiveBlocksEveryCallAndBatchesPerFamilyOverOneHundredCalls)
{
    // Reads are counted per batch and add up when batches fall on the same call.
    struct Case {
        ModelFamily family;
        int liveReads;
        int longReads;
        int shortReads;
        bool countdown;
    };
    const Case cases[] = {
        {ModelFamily::Kelo12, 4, 1, 2, true},    {ModelFamily::Kelo44, 4, 10, 5, true},
        {ModelFamily::Kelo24, 4, 10, 5, true},   {ModelFamily::KELO3, 5, 10, 5, true},
        {ModelFamily::Kelo2S, 4, 1, 0, true},    {ModelFamily::KELO3JUV, 4, 18, 0, false},
        {ModelFamily::Morra, 4, 8, 0, false},    {ModelFamily::VORQ, 4, 8, 0, false},
        {ModelFamily::KELO88, 4, 0, 0, true},    {ModelFamily::Z6, 4, 0, 0, true},
        {ModelFamily::RWB, 4, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ClassName(c.family)));
        LivePoller poller(c.family);
        // The live blocks on every call, the short batch on calls 10, 20, ..., the long one on
        // call 100.
        for (int call = 1; call <= 100; ++call) {
            const LivePoller::Batch batch = poller.Step(true, false);
            // For Kelo44 that is 4 reads on an ordinary call, 4 + 5 = 9 on call 10 and 4 + 5 + 10
            // = 19 on call 100.
            const int expected = c.liveReads + (call % 10 == 0 ? c.shortReads : 0) + (call == 100 ? c.longReads : 0);
            // This has to stop the test on a mismatch: the slice compared below takes the first
            // liveReads elements and would run past the end of a shorter batch.
            ASSERT_EQ(int(batch.reads.size()), expected) << "call " << call;
            ASSERT_EQ(batch.countdown, c.countdown && call % 10 == 0) << "call " << call;
            ASSERT_EQ(std::vector<Obj>(batch.reads.begin(), batch.reads.begin() + c.liveReads),
                      LivePoller::LiveBlocks(c.family));
        }
        // The same poller goes on into its second hundred, which must repeat the first: for Kelo44
        // 400 + 10 + 50 = 460 reads.
        const PollRun second = Calls(poller, 100, true);
        EXPECT_EQ(second.reads, 100 * c.liveReads + c.longReads + 10 * c.shortReads);
    }
    // KELO3 is the one family in the table with five live blocks; it also reads (48, 101).
    EXPECT_EQ(LivePoller::LiveBlocks(ModelFamily::KELO3),
              (std::vector<Obj>{Obj(48, 100), Obj(48, 101), Obj(48, 102), Obj(48, 103), Obj(48, 104)}));
    EXPECT_EQ(LivePoller::LiveBlocks(ModelFamily::Z6),
              (std::vector<Obj>{Obj(48, 100), Obj(48, 102), Obj(48, 103), Obj(48, 104)}));
}

TEST(LivePollerTest, ReadOrderOfTheBatches)
{
    LivePoller kelo44(ModelFamily::Kelo44);
    Calls(kelo44, 99, true);
    // The hundredth call, where live, long and short batches meet: all 19 objects are compared in
    // order, not just counted.
    const std::vector<Obj> reads = kelo44.Step(true, false).reads;
    const std::vector<Obj> expected{Obj(48, 100), Obj(48, 102), Obj(48, 103), Obj(48, 104), Obj(6, 80), Obj(6, 81), Obj(6, 82), Obj(6, 83), Obj(6, 84), Obj(6, 85),
                                    Obj(6, 86), Obj(6, 87), Obj(6, 88), Obj(6, 4),  Obj(6, 90), Obj(8, 12),
                                    Obj(8, 13), Obj(8, 14), Obj(8, 15)};
    EXPECT_EQ(reads, expected);

    // Morra has no short batch, so its hundredth call holds 4 live reads and 8 long ones.
    LivePoller morra(ModelFamily::Morra);
    Calls(morra, 99, true);
    const std::vector<Obj> beam{Obj(48, 100), Obj(48, 102), Obj(48, 103), Obj(48, 104), Obj(6, 81), Obj(6, 83), Obj(6, 84), Obj(6, 85), Obj(6, 86), Obj(6, 87),
                                Obj(6, 88), Obj(8, 10)};
    EXPECT_EQ(morra.Step(true, false).reads, beam);
}

TEST(LivePollerTest, GatingByConnectionAndLibraryUpdate)
{
    // A beam model off line does not advance its counters; a Kelo12 does, and counts down.
    LivePoller juv(ModelFamily::KELO3JUV);
    const PollRun offline = Calls(juv, 50, false);
    EXPECT_EQ(offline.reads, 0);
    EXPECT_EQ(juv.LongCounter(), LivePoller::kLongPeriod);
    LivePoller kelo12(ModelFamily::Kelo12);
    const PollRun kelo12Offline = Calls(kelo12, 50, false);
    EXPECT_EQ(kelo12Offline.reads, 0);
    // Calls 10, 20, 30, 40 and 50, though nothing could be read.
    EXPECT_EQ(kelo12Offline.countdowns, 5);
    EXPECT_EQ(kelo12.LongCounter(), 50);

    // While libraries are written: no reads, no countdown, counters stand still.
    const PollRun updating = Calls(kelo12, 100, true, true);
    // Neither count can be negative, so a sum of 0 means both are 0.
    EXPECT_EQ(updating.reads + updating.countdowns, 0);
    EXPECT_EQ(kelo12.LongCounter(), 50);
    // The 50 calls made off line count towards the long batch, so it falls on the last of these
    // 50: 200 live reads, 1 long and 5 times 2 short, 211 in all.
    EXPECT_EQ(Calls(kelo12, 50, true).reads, 50 * 4 + 1 + 5 * 2);
}

// Without a page a device reads its live blocks every ten seconds, and every second it is asked
// something: its short batch, or its status word where its family has none.
TEST(LivePollerTest, AnUnwatchedDeviceReadsItsLiveBlocksEveryTenSecondsAndIsAskedEverySecond)
{
    for (const ModelFamily family : {ModelFamily::Z6, ModelFamily::Morra, ModelFamily::Kelo44}) {
        SCOPED_TRACE(std::string(ClassName(family)));
        LivePoller poller(family);
        const std::vector<Obj> blocks = LivePoller::LiveBlocks(family);
        // A second poller finds out the short batch, so that the one under test still starts at
        // its first call. Its loop overwrites the result and keeps that of call 10.
        LivePoller shortOnly(family);
        std::vector<Obj> shortBatch;
        for (int call = 1; call <= 10; ++call)
            shortBatch = shortOnly.Step(true, false, false).reads;
        int liveCalls = 0;
        for (int call = 1; call <= 300; ++call) {
            const std::vector<Obj> reads = poller.Step(true, false, false).reads;
            // The first live block, (48, 100), marks a live call; a status word read alone starts
            // with (48, 102) and is not mistaken for one.
            const bool live = !reads.empty() && reads.front() == blocks.front();
            liveCalls += live;
            if (live) {
                EXPECT_EQ(call % 100, 0) << "with the long batch";
            } else if (call % 10 == 0) {
                EXPECT_EQ(reads, shortBatch) << "call " << call;
            } else {
                EXPECT_TRUE(reads.empty()) << "call " << call;
            }
        }
        // Calls 100, 200 and 300.
        EXPECT_EQ(liveCalls, 3);
        EXPECT_FALSE(shortBatch.empty());
        if (family != ModelFamily::Kelo44) {
            EXPECT_EQ(shortBatch, std::vector<Obj>{Obj(48, 102)}) << "a family without a short batch";
        }
        // This is call 301, which is due neither a short nor a long batch, so only the live blocks
        // may come back.
        EXPECT_EQ(poller.Step(true, false, true).reads, blocks) << "watched again: every call";
    }
}

TEST(LivePollerTest, EachHandlerKeepsItsOwnCounters)
{
    // Three devices of one class, called in turn: each gets its own long batch every 100 of
    // its own calls.
    std::vector<LivePoller> pollers(3, LivePoller(ModelFamily::Kelo2S));
    // Kelo2S has no short batch, so a call that reads more than the live blocks can only be one
    // with the long batch.
    std::vector<int> longBatches(3, 0);
    for (int tick = 0; tick < 200; ++tick)
        for (size_t k = 0; k < pollers.size(); ++k)
            longBatches[k] += pollers[k].Step(true, false).reads.size() > LivePoller::LiveBlocks(ModelFamily::Kelo2S).size();
    EXPECT_EQ(longBatches, (std::vector<int>{2, 2, 2}));

    LivePoller poller(ModelFamily::RWB);
    int due = 0;
    for (int call = 0; call < 35; ++call)
        due += poller.CountReconnectCall();
    // One call in ten is due, and the five left over from 35 do not make another.
    EXPECT_EQ(due, 3);
}

} // namespace live_poller
