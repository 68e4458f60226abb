// Storing on every device: stores start in map order with a limit on how many wait at once, the
// run ends once after the last answer, and every device that refused, did not answer or left
// meanwhile is named in the report.

#include "shell/DeviceStoreRun.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

using shell::DeviceStoreReport;
using shell::DeviceStoreRun;

struct StoreRunTest : ::testing::Test {
    std::shared_ptr<DeviceStoreRun> Make(int count, int maxAtOnce)
    {
        std::vector<DeviceStoreRun::Device> devices;
        for (int i = 1; i <= count; ++i)
            devices.push_back({i, "D" + std::to_string(i)});
        return std::make_shared<DeviceStoreRun>(
            std::move(devices), maxAtOnce,
            [this](int devid, std::function<void(bool)> done) {
                started.push_back(devid);
                if (answerAtOnce)
                    done(*answerAtOnce);
                else
                    pending[devid] = std::move(done);
            },
            [this](const DeviceStoreReport& report) {
                ++finishedCalls;
                last = report;
            });
    }
    void Answer(int devid, bool stored)
    {
        auto done = std::move(pending.at(devid));
        pending.erase(devid);
        done(stored);
    }

    std::optional<bool> answerAtOnce;
    std::vector<int> started;
    std::map<int, std::function<void(bool)>> pending;
    int finishedCalls = 0;
    DeviceStoreReport last;
};

TEST_F(StoreRunTest, NoMoreThanTheLimitWaitAtOnceAndTheRunEndsOnceWithTheFailuresNamed)
{
    auto run = Make(120, 50);
    run->Run();
    ASSERT_EQ(started.size(), 50u);
    EXPECT_EQ(started.front(), 1);
    EXPECT_EQ(started.back(), 50);

    // Each answer lets the next device start; device 7 refuses, device 60 does not answer.
    for (int devid = 1; devid <= 120; ++devid) {
        EXPECT_LE(pending.size(), 50u);
        Answer(devid, devid != 7 && devid != 60);
        EXPECT_EQ(finishedCalls, devid == 120 ? 1 : 0) << devid;
    }
    EXPECT_EQ(started.size(), 120u);
    EXPECT_EQ(last.stored, 118);
    EXPECT_EQ(last.failed, (std::vector<std::string>{"D7 (7)", "D60 (60)"}));
    EXPECT_TRUE(run->IsFinished());
}

TEST_F(StoreRunTest, AnswersAtOnceAndEmptyRunsFinishRightAway)
{
    for (const int count : {0, 1, 500}) {
        finishedCalls = 0;
        started.clear();
        answerAtOnce = true;
        auto run = Make(count, 50);
        run->Run();
        EXPECT_EQ(finishedCalls, 1) << count;
        EXPECT_EQ(last.stored, count);
        EXPECT_TRUE(last.failed.empty());
        EXPECT_EQ(int(started.size()), count);
    }
}

TEST_F(StoreRunTest, ARemovedDeviceCountsAsNotStoredAndItsLateAnswerIsIgnored)
{
    auto run = Make(4, 2);
    run->Run();
    ASSERT_EQ(started, (std::vector<int>{1, 2}));

    run->Forget(2); // waiting for its answer: its slot goes to device 3
    EXPECT_EQ(started, (std::vector<int>{1, 2, 3}));
    run->Forget(4); // not started yet: it never is
    Answer(2, true);
    Answer(1, true);
    EXPECT_EQ(finishedCalls, 0);
    Answer(3, true);
    EXPECT_EQ(finishedCalls, 1);
    EXPECT_EQ(started, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(last.stored, 2);
    EXPECT_EQ(last.failed, (std::vector<std::string>{"D2 (2)", "D4 (4)"}));

    run->Forget(1); // after the end: nothing more happens
    EXPECT_EQ(finishedCalls, 1);
}

} // namespace
