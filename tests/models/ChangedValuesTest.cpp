#include "models/ChangedValues.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using model::Obj;
using models::ChangedValues;

// The objects of a large device: more than the filter has bits, so that keys share them.
constexpr int kShownObjects = 3000;

Obj ShownKey(int i) { return Obj(uint16_t(1 + i % 200), uint16_t(i / 200)); }

TEST(ChangedValuesTest, AValueIsPublishedWhenNewOrChangedOrForgotten)
{
    ChangedValues shown;
    for (int i = 0; i < kShownObjects; ++i)
        ASSERT_TRUE(shown.Take(ShownKey(i), i)) << "first value of " << i;
    for (int i = 0; i < kShownObjects; ++i) {
        EXPECT_FALSE(shown.Take(ShownKey(i), i)) << "unchanged " << i;
        EXPECT_TRUE(shown.Take(ShownKey(i), i + 1)) << "changed " << i;
    }
    // Forgetting one object lets its value through once more; the others stay remembered.
    for (int i = 0; i < kShownObjects; i += 7) {
        shown.Forget(ShownKey(i));
        EXPECT_TRUE(shown.Take(ShownKey(i), i + 1)) << "forgotten " << i;
        EXPECT_FALSE(shown.Take(ShownKey(i), i + 1)) << "taken again " << i;
        if (i + 1 < kShownObjects) {
            EXPECT_FALSE(shown.Take(ShownKey(i + 1), i + 2)) << "neighbour " << i + 1;
        }
    }
    // Forgetting objects never taken changes nothing.
    for (int i = kShownObjects; i < 2 * kShownObjects; ++i)
        shown.Forget(ShownKey(i));
    EXPECT_FALSE(shown.Take(ShownKey(3), 4));

    const std::vector<model::KeyedValue> block = {{ShownKey(1), 2}, {ShownKey(2), 9}, {ShownKey(kShownObjects), 5}};
    const std::vector<model::KeyedValue> changed = shown.TakeChanged(block);
    ASSERT_EQ(changed.size(), 2u);
    EXPECT_EQ(changed[0].key, ShownKey(2));
    EXPECT_EQ(changed[1].key, ShownKey(kShownObjects));

    shown.Clear();
    for (int i = 0; i < kShownObjects; i += 11)
        EXPECT_TRUE(shown.Take(ShownKey(i), i + 1)) << "after clearing " << i;
}

} // namespace
