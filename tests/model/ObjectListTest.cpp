/*
 * Tests the object list and the map of lists built on it: lookup by key, selection by flag bits,
 * deep copies, moves and merging. Most tests start from sampleList, whose five objects differ in
 * their flags and are deliberately not in key order. Keys or addresses are then compared, which
 * shows both the order of the objects and whether two lists share them.
 */
#include "model/DeviceObjectMap.h"

#include <gtest/gtest.h>

#include <vector>

using namespace model;

namespace {

std::unique_ptr<ObjectT<int>> intObject(uint16_t id, uint16_t sid, uint32_t flags, int value = 0)
{
    auto object = std::make_unique<ObjectT<int>>(id, sid);
    object->flags = flags;
    object->data = {value};
    return object;
}

ObjectList sampleList()
{
    ObjectList list;
    list.type = 7;
    list.name = "Amp";
    // Key order would be 1, 4, 5 and then the two with a sid; adding 5 first makes any sorting
    // visible.
    list.Add(intObject(5, 0, ObjectFlag::readable | ObjectFlag::writeable));
    list.Add(intObject(1, 0, ObjectFlag::preset | ObjectFlag::readable));
    list.Add(intObject(3, 2, ObjectFlag::GROUPING | ObjectFlag::writeable));
    // An object without flags: no mask can match it, not even -1.
    list.Add(intObject(4, 0, 0));
    list.Add(std::make_unique<ObjectT<float>>(9, 1));
    return list;
}

std::vector<uint32_t> keysOf(const std::vector<ObjectO*>& objects)
{
    std::vector<uint32_t> keys;
    for (const ObjectO* object : objects)
        keys.push_back(object->Key());
    return keys;
}

TEST(ObjectListTest, NewHeadsAndKeyOrder)
{
    EXPECT_EQ(ObjectList().type, -1);
    EXPECT_EQ(listinfo().type, 0);
    ObjectList list = sampleList();
    std::vector<uint32_t> keys;
    for (const ObjectO& object : list)
        keys.push_back(object.Key());
    // The sid sits in the upper half of the key, so an object with sid 0 has its plain id as key.
    EXPECT_EQ(keys, (std::vector<uint32_t>{5, 1, Obj(3, 2).Key(), 4, Obj(9, 1).Key()}));
    EXPECT_EQ(list.Find(Obj(3, 2).Key()), 2);
    EXPECT_EQ(list.FindObject(77), nullptr);
    EXPECT_NE(list.FindObjectT<float>(Obj(9, 1).Key()), nullptr);
    EXPECT_EQ(list.FindObjectT<int>(Obj(9, 1).Key()), nullptr);
}

TEST(ObjectListTest, SelectMasks)
{
    struct Case {
        int mask, value, test;
        std::vector<uint32_t> keys;
    };
    // The rows pin the rule: an object is selected when it shares a bit with mask and its bits
    // under test equal value. With mask writeable and test GROUPING, value 0 drops object 3/2 and
    // leaves 5.
    const Case cases[] = {
        {int(ObjectFlag::GROUPING), 0, 0, {Obj(3, 2).Key()}},
        {int(ObjectFlag::writeable), 0, 0, {5, Obj(3, 2).Key()}},
        {int(ObjectFlag::writeable), 0, int(ObjectFlag::GROUPING), {5}},
        {int(ObjectFlag::readable), int(ObjectFlag::preset), int(ObjectFlag::preset), {1}},
        {-1, 0, 0, {5, 1, Obj(3, 2).Key()}},
        {0, 0, 0, {}},
    };
    ObjectList list = sampleList();
    for (const Case& c : cases)
        EXPECT_EQ(keysOf(list.Select(c.mask, c.value, c.test)), c.keys) << "mask " << c.mask;
}

TEST(ObjectListTest, SetDirtyTouchesOnlyMatchingObjects)
{
    ObjectList list = sampleList();
    list.SetDirty(int(ObjectFlag::preset), 1);
    EXPECT_EQ(keysOf(list.Select(int(ObjectFlag::dirty), 0, 0)), std::vector<uint32_t>{1});
    // Mask -1 still needs a shared bit, so object 4 with flags 0 is passed over and its word stays
    // 0.
    list.SetDirty(-1, 1);
    EXPECT_EQ(keysOf(list.Select(int(ObjectFlag::dirty), 0, 0)),
              (std::vector<uint32_t>{5, 1, Obj(3, 2).Key()}));
    EXPECT_EQ(list[3].flags, 0u);
    list.SetDirty(-1, 0);
    EXPECT_TRUE(list.Select(int(ObjectFlag::dirty), 0, 0).empty());
    // Clearing dirty leaves the other bits of the word as they were.
    EXPECT_EQ(list[0].flags, ObjectFlag::readable | ObjectFlag::writeable);
}

TEST(ObjectListTest, CopiesAreDeepAndKeepOrder)
{
    ObjectList source = sampleList();
    ObjectList copy(source);
    EXPECT_EQ(copy.type, 7);
    EXPECT_EQ(copy.name, "Amp");
    ASSERT_EQ(copy.GetCount(), source.GetCount());
    for (int i = 0; i < copy.GetCount(); ++i) {
        // Equal content at different addresses shows that the copy owns its own objects.
        EXPECT_NE(&copy[i], &source[i]);
        EXPECT_TRUE(copy[i] == source[i]);
        EXPECT_EQ(copy.GetKey(i), source.GetKey(i));
    }
    copy.FindObject(5)->SetAt(42, 0);
    EXPECT_EQ(source.FindObjectT<int>(5)->data[0], 0);

    ObjectList moved;
    moved = std::move(copy);
    EXPECT_EQ(moved.GetCount(), 5);
    // The list moved from is expected to be empty, not merely valid.
    EXPECT_EQ(copy.GetCount(), 0);
    EXPECT_EQ(moved.FindObjectT<int>(5)->data[0], 42);
}

TEST(ObjectListTest, MergeReplacesInPlaceAndAppendsNewObjects)
{
    ObjectList list = sampleList();
    ObjectList other;
    other.type = 99;
    other.Add(intObject(20, 0, 0, 1));
    // Key 1 exists in both lists and key 20 only in the other one, so this merge both replaces and
    // appends: five objects become six.
    other.Add(intObject(1, 0, 0, 77));
    const ObjectO* replaced = list.FindObject(1);
    list.Merge(other);
    EXPECT_EQ(list.type, 7);
    ASSERT_EQ(list.GetCount(), 6);
    EXPECT_EQ(list.Find(1), 1);
    // The slot now holds a different object, so a pointer fetched before the merge must not be
    // used afterwards.
    EXPECT_NE(list.FindObject(1), replaced);
    EXPECT_EQ(list.FindObjectT<int>(1)->data[0], 77);
    EXPECT_EQ(list.GetKey(5), 20u);
    // Appended objects are copies; both lists go on owning their own.
    EXPECT_NE(list.FindObject(20), other.FindObject(20));
}

TEST(ObjectListTest, DeviceObjectMapKeepsListsUnderSharedKeys)
{
    DeviceObjectMap map;
    map.title = "Lib";
    map.Add(7, sampleList());
    ObjectList second;
    second.listname = "Preset 2";
    // The second list under key 7 is kept beside the first. Find gives the first index, and
    // FindNext continues from there.
    map.Add(7, std::move(second));
    map.Add(3, ObjectList());
    EXPECT_EQ(map.Find(7), 0);
    EXPECT_EQ(map.FindNext(0), 1);
    EXPECT_EQ(map.FindList(3), &map[2]);

    DeviceObjectMap copy(map);
    EXPECT_EQ(copy.title, "Lib");
    ASSERT_EQ(copy.GetCount(), 3);
    EXPECT_NE(&copy[0], &map[0]);
    EXPECT_EQ(copy[1].listname, "Preset 2");
    EXPECT_EQ(copy[0].GetCount(), 5);
    // Removes both lists under key 7 and returns how many went; the map copied from keeps its
    // three.
    EXPECT_EQ(copy.RemoveKey(7), 2);
    EXPECT_EQ(copy.GetCount(), 1);
    EXPECT_EQ(map.GetCount(), 3);
    EXPECT_NE(map.Dump().find("Count: 3\n[0] = 7ObjectList: ListInfo:\n name: Amp type: 7"),
              std::string::npos);
}

} // namespace
