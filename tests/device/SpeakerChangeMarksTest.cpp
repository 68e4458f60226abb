#include "device/SpeakerChangeMarks.h"

#include <future>
#include <thread>

#include <gtest/gtest.h>

namespace {

// A thread that writes stored values counts no change while it does (nested writes included);
// a user's change made on another thread meanwhile still counts.
TEST(SpeakerChangeMarksTest, OnlyTheThreadWritingStoredValuesCountsNothing)
{
    device::SpeakerChangeMarks marks;
    marks.Size(2);
    std::promise<void> writing;
    std::promise<void> userChanged;
    std::thread writer([&] {
        {
            const auto stored = marks.WritingStoredValues();
            marks.Count(0);
            {
                const auto nested = marks.WritingStoredValues();
                marks.Count(0);
            }
            marks.Count(0);
            writing.set_value();
            userChanged.get_future().wait();
        }
        marks.Count(0);
    });
    writing.get_future().wait();
    marks.Count(1);
    userChanged.set_value();
    writer.join();
    EXPECT_EQ(marks.Get(0), 1) << "counted once its write had ended";
    EXPECT_EQ(marks.Get(1), 1);
}

} // namespace
