/*
 * Checks lookup, hiding and removal on a small map with a repeated key, then move-only values and
 * larger maps. Positions count entries in insertion order: a removal shifts the later ones down at
 * once, while Unlink leaves every position as it is until Sweep.
 */
#include "base/OrderedMultiMap.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Map = base::OrderedMultiMap<unsigned, std::string>;

std::vector<std::string> valuesOf(const Map& map)
{
    return std::vector<std::string>(map.begin(), map.end());
}

// Key 7 sits at positions 0, 2 and 4, key 3 at 1 and key 9 at 3; the positions expected in the
// tests below follow from this layout.
Map sample()
{
    Map map;
    map.Add(7, "a");
    map.Add(3, "b");
    map.Add(7, "c");
    map.Add(9, "d");
    map.Add(7, "e");
    return map;
}

TEST(OrderedMultiMapTest, KeepsInsertionOrderAndFindsFirstAdded)
{
    Map map = sample();
    EXPECT_EQ(valuesOf(map), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(map.Find(7), 0);
    // FindNext takes a position, not a key, and goes on to the next entry with the same key: from
    // 0 to 2, to 4, then -1.
    EXPECT_EQ(map.FindNext(0), 2);
    EXPECT_EQ(map.FindNext(2), 4);
    EXPECT_EQ(map.FindNext(4), -1);
    EXPECT_EQ(map.Find(5), -1);
    EXPECT_EQ(*map.FindPtr(9), "d");
    EXPECT_EQ(map.FindPtr(5), nullptr);
    EXPECT_EQ(map.GetKey(3), 9u);
}

TEST(OrderedMultiMapTest, UnlinkHidesInPlaceUntilSweep)
{
    Map map = sample();
    map.Unlink(0);
    EXPECT_EQ(map.GetCount(), 5);
    EXPECT_TRUE(map.IsUnlinked(0));
    // With "a" hidden, the first visible entry of key 7 is "c"; the hidden value can still be read
    // by its position.
    EXPECT_EQ(map.Find(7), 2);
    EXPECT_EQ(map[0], "a");
    map.Unlink(2);
    map.Unlink(4);
    EXPECT_EQ(map.Find(7), -1);
    // "a", "c" and "e" are hidden by now, so the sweep leaves "b" and "d", and "d" moves from
    // position 3 to 1.
    map.Sweep();
    EXPECT_EQ(valuesOf(map), (std::vector<std::string>{"b", "d"}));
    EXPECT_FALSE(map.HasUnlinked());
    EXPECT_EQ(map.Find(9), 1);
}

TEST(OrderedMultiMapTest, RemovalsReindexTheRest)
{
    struct Case {
        const char* name;
        void (*change)(Map&);
        std::vector<std::string> values;
        // The position where key 7 is first found after the change: removing "a" brings "c" from 2
        // down to 1, while removing "b" leaves "a" at 0.
        int findSeven;
    };
    const Case cases[] = {
        {"remove first", [](Map& m) { m.Remove(0); }, {"b", "c", "d", "e"}, 1},
        {"remove middle", [](Map& m) { m.Remove(1); }, {"a", "c", "d", "e"}, 0},
        {"remove key", [](Map& m) { EXPECT_EQ(m.RemoveKey(7), 3); }, {"b", "d"}, -1},
        {"remove missing key", [](Map& m) { EXPECT_EQ(m.RemoveKey(4), 0); },
         {"a", "b", "c", "d", "e"}, 0},
        {"set keeps key", [](Map& m) { m.Set(0, "z"); }, {"z", "b", "c", "d", "e"}, 0},
        {"clear", [](Map& m) { m.Clear(); }, {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Map map = sample();
        c.change(map);
        EXPECT_EQ(valuesOf(map), c.values);
        EXPECT_EQ(map.Find(7), c.findSeven);
    }
}

TEST(OrderedMultiMapTest, RemoveKeyKeepsOtherHiddenEntriesHidden)
{
    Map map = sample();
    map.Unlink(1);
    // Dropping "a", "c" and "e" moves the hidden "b" from position 1 to 0, and its hidden mark has
    // to move with it.
    map.RemoveKey(7);
    ASSERT_EQ(map.GetCount(), 2);
    EXPECT_TRUE(map.IsUnlinked(0));
    EXPECT_EQ(map.Find(3), -1);
    EXPECT_EQ(map.Find(9), 1);
}

TEST(OrderedMultiMapTest, HoldsMoveOnlyValues)
{
    base::OrderedMultiMap<int, std::unique_ptr<int>> map;
    for (int i = 0; i < 100; ++i)
        map.Add(i % 10, std::make_unique<int>(i));
    // Key 0 was added with the values 0, 10, 20 and so on; once position 0 is gone, its first
    // entry is the one holding 10.
    map.Remove(0);
    EXPECT_EQ(**map.FindPtr(0), 10);
    EXPECT_EQ(**map.FindPtr(1), 1);
}

// Keys that differ only in their high bits (object keys differ in the sub-id), negative keys and
// 64-bit keys are each found where they were added, also after the index grew and was rebuilt.
TEST(OrderedMultiMapTest, FindsEveryKeyOfAGrowingIndex)
{
    base::OrderedMultiMap<uint32_t, int> objectKeys;
    base::OrderedMultiMap<int32_t, int> deviceKeys;
    base::OrderedMultiMap<uint64_t, int> pairKeys;
    constexpr int kCount = 3000;
    for (int i = 0; i < kCount; ++i) {
        objectKeys.Add(uint32_t(i) << 16 | 7u, i);
        deviceKeys.Add(-i, i);
        pairKeys.Add(uint64_t(i) << 32, i);
    }
    objectKeys.Remove(0);
    for (int i = 1; i < kCount; ++i) {
        // Removing position 0 moved the entries of this map down by one, hence i - 1; the other
        // two maps lost nothing.
        ASSERT_EQ(objectKeys.Find(uint32_t(i) << 16 | 7u), i - 1);
        ASSERT_EQ(deviceKeys.Find(-i), i);
        ASSERT_EQ(pairKeys.Find(uint64_t(i) << 32), i);
    }
    // This was the key added for i = 0, the entry removed above.
    EXPECT_EQ(objectKeys.Find(7u), -1);
    EXPECT_EQ(pairKeys.Find(uint64_t(kCount) << 32), -1);
    EXPECT_EQ(deviceKeys.Find(1), -1);
}

} // namespace
