/*
 * Checks a mailbox that keeps the newest value per receiver, device and key until Take empties it.
 * Post returns true when no take is due yet, which tells the poster to arrange one, and false
 * while one is. The first test walks through this on one thread; the second races four posters
 * against a taker that calls Take once for each true Post.
 */
#include "model/ObjectT.h"
#include "model/ValueMailbox.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

using namespace model;

namespace {

// Serves as a receiver, told apart by its address, so the contents do not matter.
struct Page {
    int id = 0;
};

ObjectT<int> Value(uint16_t id, int value)
{
    ObjectT<int> object(id, 0);
    object.data = {value};
    return object;
}

// The cast is unchecked and holds here because the posted objects all come from Value, which makes
// ObjectT<int>.
int FirstOf(const ObjectO& object) { return static_cast<const ObjectT<int>&>(object).data.at(0); }

TEST(ValueMailboxTest, NewestValueWaitsPerReceiverDeviceAndKey)
{
    ValueMailbox<Page> mailbox;
    Page first, second;
    EXPECT_TRUE(mailbox.Post(first, 1, Value(10, 1), DispatchFlag::FullUpdate)) << "the first post asks for a take";
    EXPECT_FALSE(mailbox.Post(first, 1, Value(10, 2), 0)) << "a take is due already";
    mailbox.Post(second, 1, Value(10, 3), 0);
    mailbox.Post(first, 2, Value(10, 4), 0);
    mailbox.Post(first, 1, Value(11, 5), 0);
    mailbox.Post(first, 1, Value(12, 6), 0);
    mailbox.Discard(first, 1, Obj(12, 0).Key());

    const auto taken = mailbox.Take();
    struct Expected {
        const Page* receiver;
        int device;
        uint16_t id;
        int value;
        int flags;
    };
    // The order is that of the first post for each receiver, device and key. The discarded id 12
    // does not appear.
    const Expected expected[] = {
        {&first, 1, 10, 2, DispatchFlag::FullUpdate}, // replaced in place, keeping the range flag
        {&second, 1, 10, 3, 0},
        {&first, 2, 10, 4, 0},
        {&first, 1, 11, 5, 0},
    };
    ASSERT_EQ(taken.size(), std::size(expected));
    for (size_t i = 0; i < taken.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(taken[i].receiver, expected[i].receiver);
        EXPECT_EQ(taken[i].device, expected[i].device);
        EXPECT_EQ(taken[i].key, Obj(expected[i].id, 0).Key());
        EXPECT_EQ(FirstOf(*taken[i].object), expected[i].value);
        EXPECT_EQ(taken[i].flags, expected[i].flags);
    }
    EXPECT_TRUE(mailbox.Take().empty());
    EXPECT_TRUE(mailbox.Post(first, 1, Value(10, 7), 0)) << "after a take the next post asks again";
}

// Posters on four threads, one taker that takes only when a post asked for it: when the posters
// are done and every asked-for take has run, the taker holds every poster's last value and
// nothing is left waiting.
TEST(ValueMailboxTest, NoValueIsLeftWaitingUnseenWhilePostersRace)
{
    ValueMailbox<Page> mailbox;
    Page page;
    std::mutex lock;
    std::condition_variable asked;
    int takesAsked = 0;
    bool postersDone = false;
    // Needs no lock: the taker thread alone writes it, and the test reads it after joining that
    // thread.
    std::map<uint32_t, int> seen;

    std::thread taker([&] {
        std::unique_lock guard(lock);
        for (;;) {
            asked.wait(guard, [&] { return takesAsked > 0 || postersDone; });
            // Being done is not enough to leave: takes already asked for are worked off first, or
            // the last values could be missed.
            if (takesAsked == 0)
                return;
            --takesAsked;
            // Released during the take, so posters can ask for the next one meanwhile.
            guard.unlock();
            for (const auto& waiting : mailbox.Take())
                seen[waiting.key] = FirstOf(*waiting.object);
            guard.lock();
        }
    });
    constexpr int kPosters = 4;
    constexpr int kValues = 2000;
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p)
        posters.emplace_back([&, p] {
            // Values rise, so the last one is kValues. Those in between may be replaced before a
            // take sees them.
            for (int v = 1; v <= kValues; ++v)
                if (mailbox.Post(page, 1, Value(uint16_t(p), v), 0)) {
                    std::lock_guard guard(lock);
                    ++takesAsked;
                    asked.notify_one();
                }
        });
    for (auto& poster : posters)
        poster.join();
    {
        // Set only after the posters are joined, so no request can follow it. The lock keeps the
        // change from slipping between the taker's check and its wait.
        std::lock_guard guard(lock);
        postersDone = true;
    }
    asked.notify_one();
    taker.join();

    EXPECT_TRUE(mailbox.Take().empty());
    ASSERT_EQ(seen.size(), size_t(kPosters));
    for (int p = 0; p < kPosters; ++p)
        EXPECT_EQ(seen[Obj(uint16_t(p), 0).Key()], kValues);
}

} // namespace
