// Where an element lies: held on its sheet, no smaller than the least size, in the form the designer
// document reads back, and left as it is when it lies there already.

#include "rack/ElementData.h"
#include "rack/ElementXml.h"
#include "rack/SheetPlace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using rack::MetreRect;

const MetreRect kTenMetreSheet{0.0f, 10.0f, 0.0f, 10.0f};

TEST(SheetPlaceTest, HoldsAPlaceOnTheSheetKeepingItsSize)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        MetreRect place;
        MetreRect held; // by hand
    } cases[] = {
        {"on the sheet", {0.125f, 0.625f, 2.0f, 2.5f}, {0.125f, 0.625f, 2.0f, 2.5f}},
        {"past the left edge", {-0.28f, 0.62f, 2.0f, 2.5f}, {0.0f, 0.9f, 2.0f, 2.5f}},
        {"past the right and bottom edges", {9.0f, 12.0f, 9.5f, 10.3f}, {7.0f, 10.0f, 9.2f, 10.0f}},
        {"no size", {1.0f, 1.0f, 1.0f, 0.5f}, {1.0f, 1.01f, 1.0f, 1.01f}},
        {"larger than the sheet", {1.0f, 2500.0f, 5000.0f, 5000.5f}, {0.0f, 10.0f, 9.5f, 10.0f}},
        {"no number", {nan, 2.0f, 1.0f, nan}, {0.0f, 0.01f, 1.0f, 1.01f}},
    };
    for (const auto& c : cases) {
        const MetreRect held = rack::PlaceOn(c.place, kTenMetreSheet);
        EXPECT_FLOAT_EQ(held.left, c.held.left) << c.what;
        EXPECT_FLOAT_EQ(held.right, c.held.right) << c.what;
        EXPECT_FLOAT_EQ(held.top, c.held.top) << c.what;
        EXPECT_FLOAT_EQ(held.bottom, c.held.bottom) << c.what;
    }
}

TEST(SheetPlaceTest, ASizeTypedPastTheSheetStopsAtItsEdge)
{
    // 1000 x 1000 m from (1, 2) on a sheet of 10 m: as far as the sheet's edges.
    EXPECT_EQ(rack::CutTo({1.0f, 1001.0f, 2.0f, 1002.0f}, kTenMetreSheet), (MetreRect{1.0f, 10.0f, 2.0f, 10.0f}));
    // Where the room is less than the least size, the element moves back to keep it.
    const MetreRect narrow = rack::CutTo({9.995f, 11.0f, 1.0f, 2.0f}, kTenMetreSheet);
    EXPECT_LE(narrow.right, 10.0f);
    EXPECT_NEAR(narrow.right, 10.0f, 1e-6f);
    EXPECT_NEAR(narrow.left, 9.99f, 1e-6f);
}

TEST(SheetPlaceTest, AShiftStopsWhereTheUnionMeetsTheSheetsEdge)
{
    const struct {
        MetreRect bounds;
        rack::MetrePoint shift;
        rack::MetrePoint expected;
    } cases[] = {
        {{1.0f, 2.0f, 1.0f, 2.0f}, {0.05f, 0.0f}, {0.05f, 0.0f}},
        {{1.0f, 9.97f, 1.0f, 2.0f}, {0.05f, 0.0f}, {0.03f, 0.0f}}, // 3 cm from the right edge
        {{0.02f, 2.0f, 1.0f, 2.0f}, {-0.05f, -0.05f}, {-0.02f, -0.05f}},
        {{1.0f, 10.0f, 1.0f, 10.0f}, {0.05f, 0.05f}, {0.0f, 0.0f}}, // at both edges already
        // Reaching 0.74 m past the bottom already: no further down, and never pulled up.
        {{1.0f, 2.0f, 1.0f, 10.74f}, {0.0f, 0.08f}, {0.0f, 0.0f}},
        {{1.0f, 2.0f, 1.0f, 10.74f}, {0.08f, 0.08f}, {0.08f, 0.0f}},
        {{1.0f, 2.0f, 1.0f, 10.74f}, {0.0f, -0.08f}, {0.0f, -0.08f}},
        {{-0.3f, 2.0f, 1.0f, 2.0f}, {-0.04f, 0.0f}, {0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        const rack::MetrePoint shift = rack::ClipShift(c.bounds, kTenMetreSheet, c.shift);
        EXPECT_NEAR(shift.x, c.expected.x, 1e-6f) << c.bounds.left << "," << c.bounds.right;
        EXPECT_NEAR(shift.y, c.expected.y, 1e-6f) << c.bounds.top << "," << c.bounds.bottom;
    }
}

// Places of every size and wherever they lie, as a drag, a key or an edit leaves them, on sheets of
// whole and of odd metres: each held place lies on its sheet, is no smaller than the least size,
// is held again as it is, and is written and read back to the same floats.
TEST(SheetPlaceTest, AHeldPlaceLiesOnItsSheetAndReadsBackAsItWasWritten)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> where(-1.0f, 110.0f);
    std::uniform_real_distribution<float> size(0.0f, 0.03f);
    const MetreRect sheets[] = {{0.0f, 100.0f, 0.0f, 100.0f}, {0.0f, 10.5f, 0.0f, 4.6f}, {0.0f, 1.0f, 0.0f, 3.333f}};
    for (int i = 0; i < 6000; ++i) {
        const MetreRect& sheet = sheets[i % 3];
        const float left = where(random);
        const float top = i % 2 ? where(random) : static_cast<float>(static_cast<int>(where(random))) / 100.0f;
        const MetreRect wanted{left, left + (i % 5 ? size(random) : where(random)), top, top + size(random)};
        const MetreRect held = rack::PlaceOn(wanted, sheet);
        ASSERT_GE(held.left, sheet.left) << i;
        ASSERT_LE(held.right, sheet.right) << i;
        ASSERT_GE(held.top, sheet.top) << i;
        ASSERT_LE(held.bottom, sheet.bottom) << i;
        // The least size within what a float holds at 100 m (8 micrometres).
        ASSERT_GE(held.Width(), rack::kMinElementSize - 1e-5f) << i;
        ASSERT_GE(held.Height(), rack::kMinElementSize - 1e-5f) << i;
        ASSERT_EQ(rack::PlaceOn(held, sheet), held) << i;
        ASSERT_EQ(rack::AsWritten(held), held) << i;
        rack::ElementState state;
        state.rect = held;
        pugi::xml_document read;
        ASSERT_TRUE(read.load_string(rack::TextLabelXml(state, {"x"}).c_str()));
        rack::ElementState back;
        for (pugi::xml_node child : read.first_child().children())
            rack::LoadBaseChild(child, back);
        ASSERT_EQ(back.rect, held) << i << ": " << rack::BaseXml("TextCtrl", state);
    }
}

} // namespace
