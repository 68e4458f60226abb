/*
 * Checks when a reclaimer destroys retired items: not while a read section that was open at their
 * retirement is still open. Tracked counts destructions, and HeldSection keeps a section open on a
 * second thread, so a test can fix the order of opening, retiring, collecting and closing.
 */
#include "base/ReadSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

// Counts its own destructions.
struct Tracked {
    explicit Tracked(std::atomic<int>& freed) : freed_(freed) {}
    ~Tracked() { ++freed_; }
    std::atomic<int>& freed_;
};

// A reader thread that opens a section, reports it open and keeps it until told to close.
class HeldSection {
public:
    HeldSection()
        : thread_([this] {
            {
                const base::ReadSection outer;
                const base::ReadSection nested; // nesting keeps the one outer section
                open_ = true;
                while (!close_)
                    std::this_thread::yield();
            }
            closed_ = true;
            // The thread lives on after its section has closed, so what a test collects after
            // Close() does not depend on the thread having ended.
            while (!end_)
                std::this_thread::yield();
        })
    {
        // Returns only once the section is open, so whatever a test retires next is retired while
        // it is held.
        while (!open_)
            std::this_thread::yield();
    }
    ~HeldSection()
    {
        Close();
        end_ = true;
        thread_.join();
    }
    // Returns once the section has ended. A second call passes straight through because closed_
    // stays true, so the destructor can call it after a test did.
    void Close()
    {
        close_ = true;
        while (!closed_)
            std::this_thread::yield();
    }

private:
    std::atomic<bool> open_{false};
    std::atomic<bool> close_{false};
    std::atomic<bool> closed_{false};
    std::atomic<bool> end_{false};
    // Declared last, so the flags above are initialised before the thread that uses them starts.
    std::thread thread_;
};

TEST(ReadSectionTest, RetiredItemWaitsForTheSectionsOpenAtItsRetirement)
{
    std::atomic<int> freed{0};
    base::Reclaimer reclaimer;
    HeldSection reader;
    reclaimer.Retire(std::make_unique<Tracked>(freed));
    reclaimer.Collect();
    EXPECT_EQ(freed, 0);
    EXPECT_EQ(reclaimer.Waiting(), 1u);
    reader.Close();
    reclaimer.Collect();
    EXPECT_EQ(freed, 1);
    EXPECT_EQ(reclaimer.Waiting(), 0u);
}

TEST(ReadSectionTest, SectionsOpenedAfterTheGracePeriodBeganDoNotHoldItBack)
{
    std::atomic<int> freed{0};
    base::Reclaimer reclaimer;
    auto early = std::make_unique<HeldSection>();
    reclaimer.Retire(std::make_shared<Tracked>(freed));
    // The grace period begins here with only the early section open, so closing that one is enough
    // although the late one is still held.
    reclaimer.Collect();
    HeldSection late;
    early.reset();
    reclaimer.Collect();
    EXPECT_EQ(freed, 1);
}

TEST(ReadSectionTest, FullBatchesStartTheirGracePeriodAndTheDestructorFreesTheRest)
{
    std::atomic<int> freed{0};
    {
        base::Reclaimer reclaimer;
        const int total = int(base::Reclaimer::kBatch) * 2 + 3;
        for (int i = 0; i < total; ++i)
            reclaimer.Retire(std::make_unique<Tracked>(freed));
        // With no section open, full batches are freed within Retire() itself, without a call to
        // Collect(); the three items left over wait for the destructor.
        EXPECT_EQ(freed, int(base::Reclaimer::kBatch) * 2);
        EXPECT_EQ(reclaimer.Waiting(), 3u);
    }
    EXPECT_EQ(freed, int(base::Reclaimer::kBatch) * 2 + 3);
}

TEST(ReadSectionTest, OwnOpenSectionHoldsItemsBackUntilItCloses)
{
    std::atomic<int> freed{0};
    base::Reclaimer reclaimer;
    {
        const base::ReadSection section;
        reclaimer.Retire(std::make_unique<Tracked>(freed));
        // Collect() returns without waiting for open sections; waiting here for the thread's own
        // section would never end.
        reclaimer.Collect();
        EXPECT_EQ(freed, 0);
    }
    reclaimer.Collect();
    EXPECT_EQ(freed, 1);
}

} // namespace
