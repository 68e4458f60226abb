// The names of the devices standing in a rack go to free room: beside the rack level with each
// device while there is room there, below or above it where racks stand side by side, smaller
// where the room is narrow, and nowhere at all where there is none; never over a device, another
// element or another name, and never off the sheet. A caption stands above its element as wide as
// its text, lower where the room there is short, and beside or below the element where it would
// no longer read above it.

#include "rack/ElementData.h"
#include "rack/RackNames.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

using rack::MetreRect;
using rack::NameSide;

constexpr float kUnit = static_cast<float>(rack::kRackUnit);
constexpr float kRackWidth = static_cast<float>(rack::kRackWidth) + 0.06f;
constexpr float kRackHeight = 8 * kUnit + 0.16f;
const MetreRect kSheet{0, 20, 0, 20};

std::string TestName(std::string what)
{
    for (char& ch : what)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return what;
}

MetreRect RackAt(float left, float top) { return {left, left + kRackWidth, top, top + kRackHeight}; }

// A rack of eight units at (left, top) with a two-unit amplifier and two one-unit processors from
// the top of its opening, as a stage plan has them.
struct StandingRack {
    MetreRect rack;
    std::vector<MetreRect> devices;
};

StandingRack Stocked(float left, float top)
{
    StandingRack r{RackAt(left, top), {}};
    float y = top + 0.03f;
    for (const float units : {2.0f, 1.0f, 1.0f}) {
        r.devices.push_back({left + 0.03f, left + 0.03f + static_cast<float>(rack::kRackWidth), y, y + units * kUnit});
        y += units * kUnit;
    }
    return r;
}

struct Case {
    std::string what;
    std::vector<float> aspects;         // of the names of the middle rack's three devices
    std::vector<MetreRect> obstacles;   // besides the racks and devices of the row
    float gapLeft, gapRight;            // to the racks beside the middle one; 0 for none
    NameSide side;
    bool full;                          // every name one line of its full height
};

class RackNamesTest : public ::testing::TestWithParam<Case> {};

TEST_P(RackNamesTest, NamesTakeFreeRoomOnlyAndReadWhereThereIsAny)
{
    const Case& c = GetParam();
    const StandingRack middle = Stocked(5.0f, 2.0f);
    std::vector<MetreRect> obstacles = c.obstacles;
    const auto stand = [&obstacles](const StandingRack& r) {
        obstacles.push_back(r.rack);
        obstacles.insert(obstacles.end(), r.devices.begin(), r.devices.end());
    };
    if (c.gapLeft > 0)
        stand(Stocked(middle.rack.left - c.gapLeft - kRackWidth, 2.0f));
    if (c.gapRight > 0)
        stand(Stocked(middle.rack.right + c.gapRight, 2.0f));
    std::vector<rack::NamedDevice> devices;
    for (size_t i = 0; i < middle.devices.size(); ++i)
        devices.push_back({middle.devices[i], c.aspects[i]});
    std::vector<MetreRect> everything = obstacles;
    everything.push_back(middle.rack);
    everything.insert(everything.end(), middle.devices.begin(), middle.devices.end());

    const rack::RackNames names = rack::PlaceRackNames(middle.rack, devices, everything, kSheet);
    EXPECT_EQ(names.side, c.side);
    ASSERT_EQ(names.places.size(), devices.size());
    const MetreRect reach = rack::RackNamesReach(middle.rack);
    bool lowered = false;
    for (size_t i = 0; i < names.places.size(); ++i) {
        const rack::NamePlace& place = names.places[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(place.shown, c.side != NameSide::None);
        if (!place.shown)
            continue;
        const MetreRect& line = place.rect;
        const float full = std::min(devices[i].rect.Height(), kUnit);
        EXPECT_LE(line.Height(), full * 1.0001f);
        if (c.full) {
            EXPECT_NEAR(line.Height(), full, 1e-5f);
        }
        lowered |= line.Height() < full * 0.9999f;
        // The whole text stands on its line.
        EXPECT_GE(line.Width(), devices[i].nameAspect * line.Height() * 0.9999f);
        for (const MetreRect& o : everything)
            EXPECT_FALSE(rack::Overlaps(line, o)) << "over something drawn";
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(names.places[j].shown && rack::Overlaps(line, names.places[j].rect)) << "over name " << j;
        EXPECT_TRUE(line.left >= kSheet.left && line.right <= kSheet.right && line.top >= kSheet.top &&
                    line.bottom <= kSheet.bottom);
        EXPECT_TRUE(line.left >= reach.left && line.right <= reach.right && line.top >= reach.top &&
                    line.bottom <= reach.bottom);
        if (c.side == NameSide::Right || c.side == NameSide::Left) {
            EXPECT_NEAR(line.top + line.bottom, devices[i].rect.top + devices[i].rect.bottom, 1e-5f) << "level with it";
        }
        if (c.side == NameSide::Below || c.side == NameSide::Above) {
            EXPECT_GE(line.left, middle.rack.left);
            EXPECT_LE(line.right, middle.rack.right) << "as wide as the rack at most";
        }
        if (c.side == NameSide::Below && i > 0) {
            EXPECT_GE(line.top, names.places[i - 1].rect.bottom - 1e-6f) << "in the order the devices stand";
        }
    }
    if (c.side != NameSide::None) {
        EXPECT_EQ(lowered, !c.full) << "names lower than a unit only where the room is narrow";
    }
}

const std::vector<float> kNames{6.0f, 6.0f, 8.0f};
// The room above the middle rack's caption taken by a bitmap; the room below by the next row.
const MetreRect kAbove{4.0f, 7.0f, 1.0f, 1.86f};
const MetreRect kBelowAt10cm{0.0f, 20.0f, 2.0f + kRackHeight + 0.1f, 3.5f};

INSTANTIATE_TEST_SUITE_P(
    Rows, RackNamesTest,
    ::testing::Values(
        Case{"a rack on its own", kNames, {}, 0, 0, NameSide::Right, true},
        Case{"the leftmost of a row 5 cm apart", kNames, {}, 0, 0.05f, NameSide::Left, true},
        Case{"in the middle of a row 5 cm apart", kNames, {}, 0.05f, 0.05f, NameSide::Below, true},
        Case{"in the middle of a row 10 cm apart", kNames, {}, 0.1f, 0.1f, NameSide::Below, true},
        Case{"the next row 10 cm below", kNames, {kBelowAt10cm}, 0.1f, 0.1f, NameSide::Above, true},
        Case{"long names in a row", {15.0f, 6.0f, 15.0f}, {}, 0.05f, 0.05f, NameSide::Below, false},
        Case{"no room but a narrow one", kNames, {kBelowAt10cm, kAbove}, 0.1f, 0.1f, NameSide::Below, false},
        Case{"no room at all", kNames,
             {{4.0f, 7.0f, 1.0f, 1.9f}, {0, 20, 2.0f + kRackHeight, 2.0f + kRackHeight + 0.1f}}, 0.001f, 0.001f,
             NameSide::None, false}),
    [](const ::testing::TestParamInfo<Case>& info) { return TestName(info.param.what); });

// The names of a rack's devices standing above it (the next row 10 cm below, racks 10 cm apart
// beside it) stand above the room of its caption, 2 cm over it (1.88 m down), when the caption is
// there or not given, and 2 cm over the caption where it stands higher, lifted past the name of the
// rack beside (to 1.76 m down); each of its full height of one unit, in the order they stand.
TEST(RackNames, NamesAboveARackStandAboveItsCaptionWhereverItStands)
{
    const StandingRack middle = Stocked(5.0f, 2.0f);
    std::vector<MetreRect> everything{kBelowAt10cm, middle.rack};
    everything.insert(everything.end(), middle.devices.begin(), middle.devices.end());
    for (const StandingRack& beside : {Stocked(5.0f - 0.1f - kRackWidth, 2.0f), Stocked(middle.rack.right + 0.1f, 2.0f)}) {
        everything.push_back(beside.rack);
        everything.insert(everything.end(), beside.devices.begin(), beside.devices.end());
    }
    std::vector<rack::NamedDevice> devices;
    for (const MetreRect& device : middle.devices)
        devices.push_back({device, 6.0f});
    const struct {
        const char* what;
        std::optional<MetreRect> caption;
        float lowest; // the bottom of the lowest name, by hand
    } cases[] = {
        {"no caption given", std::nullopt, 1.88f},
        {"the caption in its room", MetreRect{5.0f, 6.5f, 1.9f, 2.0f}, 1.88f},
        {"the caption lifted", MetreRect{5.0f, 6.5f, 1.78f, 1.88f}, 1.76f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<MetreRect> obstacles = everything;
        if (c.caption)
            obstacles.push_back(*c.caption);
        const rack::RackNames names = rack::PlaceRackNames(middle.rack, devices, obstacles, kSheet, c.caption);
        ASSERT_EQ(names.side, NameSide::Above);
        EXPECT_NEAR(names.places.back().rect.bottom, c.lowest, 1e-5f);
        for (size_t i = 0; i < names.places.size(); ++i) {
            EXPECT_NEAR(names.places[i].rect.Height(), kUnit, 1e-5f) << i;
            if (i > 0) {
                EXPECT_NEAR(names.places[i].rect.top, names.places[i - 1].rect.bottom, 1e-5f) << i;
            }
        }
    }
}

struct CaptionCase {
    std::string what;
    MetreRect owner;
    float aspect;
    std::vector<MetreRect> obstacles;
    NameSide side;
    MetreRect line; // expected, by hand
};

class CaptionTest : public ::testing::TestWithParam<CaptionCase> {};

TEST_P(CaptionTest, ACaptionReadsAboveItsElementOrWhereThereIsRoom)
{
    const CaptionCase& c = GetParam();
    const rack::RackNames names = rack::PlaceCaption({c.owner, c.aspect}, c.obstacles, kSheet);
    EXPECT_EQ(names.side, c.side);
    ASSERT_EQ(names.places.size(), 1u);
    const rack::NamePlace& place = names.places.front();
    EXPECT_EQ(place.shown, c.side != NameSide::None);
    if (!place.shown)
        return;
    EXPECT_NEAR(place.rect.left, c.line.left, 1e-4f);
    EXPECT_NEAR(place.rect.right, c.line.right, 1e-4f);
    EXPECT_NEAR(place.rect.top, c.line.top, 1e-4f);
    EXPECT_NEAR(place.rect.bottom, c.line.bottom, 1e-4f);
    for (const MetreRect& o : c.obstacles)
        EXPECT_FALSE(rack::Overlaps(place.rect, o)) << "over something drawn";
    EXPECT_FALSE(rack::Overlaps(place.rect, c.owner)) << "over its own element";
    const MetreRect reach = rack::CaptionReach({c.owner, c.aspect});
    EXPECT_TRUE(place.rect.left >= reach.left && place.rect.right <= reach.right && place.rect.top >= reach.top &&
                place.rect.bottom <= reach.bottom);
}

// A rack at (5, 2); the room above the next rack 5 cm to its right; a one-unit device with one
// stacked on it and one under it; racks close on both sides.
const MetreRect kRack = RackAt(5.0f, 2.0f);
const MetreRect kNextRack = RackAt(5.5926f, 2.0f);
const MetreRect kNextRoom{5.5926f, 5.5926f + kRackWidth, 1.9f, 2.0f};
const MetreRect kDevice{5.0f, 5.4826f, 2.0f, 2.0f + kUnit};
const MetreRect kOnIt{5.0f, 5.4826f, 2.0f - kUnit, 2.0f};
const MetreRect kUnderIt{5.0f, 5.4826f, 2.0f + kUnit, 2.0f + 2 * kUnit};
const MetreRect kAtTop{5.0f, 5.5426f, 0.0f, 0.5f};

INSTANTIATE_TEST_SUITE_P(
    Captions, CaptionTest,
    ::testing::Values(
        CaptionCase{"on its own", kRack, 10.0f, {}, NameSide::Above, {5.0f, 6.0f, 1.9f, 2.0f}},
        // 0.5726 m up to 2 cm before the next room: 0.05726 m high.
        CaptionCase{"beside the next rack", kRack, 10.0f, {kNextRack, kNextRoom}, NameSide::Above,
                    {5.0f, 5.5726f, 2.0f - 0.05726f, 2.0f}},
        // 0.5726 m / 40 is too low to read; the next rack leaves 3 cm on the right, the band on
        // the left holds 1 m (2.5 cm high); below it stands whole.
        CaptionCase{"too long to read above", kRack, 40.0f, {kNextRack, kNextRoom}, NameSide::Below,
                    {5.0f, 9.0f, 2.0f + kRackHeight, 2.1f + kRackHeight}},
        CaptionCase{"a device stacked on it", kDevice, 10.0f, {kOnIt, kUnderIt}, NameSide::Right,
                    {5.5026f, 5.5026f + 10 * kUnit, 2.0f, 2.0f + kUnit}},
        CaptionCase{"stacked, a rack close on the right", kDevice, 10.0f, {kOnIt, kUnderIt, RackAt(5.4926f, 1.8f)},
                    NameSide::Left, {4.98f - 10 * kUnit, 4.98f, 2.0f, 2.0f + kUnit}},
        CaptionCase{"at the sheet's top between racks", kAtTop, 10.0f,
                    {{4.45f, 4.99f, 0.0f, 0.5f}, {5.55f, 6.09f, 0.0f, 0.5f}}, NameSide::Below, {5.0f, 6.0f, 0.5f, 0.6f}},
        CaptionCase{"no room at all", kAtTop, 10.0f,
                    {{4.45f, 4.99f, 0.0f, 0.5f}, {5.55f, 6.09f, 0.0f, 0.5f}, {0.0f, 20.0f, 0.5f, 1.0f}}, NameSide::None, {}}),
    [](const ::testing::TestParamInfo<CaptionCase>& info) { return TestName(info.param.what); });

// A line reads from 8 pixels on, and from 3 cm on at every zoom.
TEST(RackNames, ANameReadsFromEightPixelsOn)
{
    EXPECT_FLOAT_EQ(rack::ReadableNameHeight(100.0f), 0.08f);
    EXPECT_FLOAT_EQ(rack::ReadableNameHeight(200.0f), 0.04f);
    EXPECT_FLOAT_EQ(rack::ReadableNameHeight(400.0f), 0.03f);
    EXPECT_FLOAT_EQ(rack::ReadableNameHeight(800.0f), 0.03f);
}

// The caption squeezed above a rack by the next one (5.7 cm high) reads there from 200 pixels per
// metre on (11 pixels); at 100 (6 pixels) it goes below the rack, where it has its full 10 cm (10
// pixels), not beside it, where a line is 4.4 cm high at most.
TEST(RackNames, ACaptionTooLowToReadAtTheZoomGoesWhereItReads)
{
    const std::vector<MetreRect> row{kNextRack, kNextRoom};
    const rack::RackNames at200 = rack::PlaceCaption({kRack, 10.0f}, row, kSheet, rack::ReadableNameHeight(200.0f));
    EXPECT_EQ(at200.side, NameSide::Above);
    EXPECT_NEAR(at200.places.front().rect.Height(), 0.05726f, 1e-4f);
    const rack::RackNames at100 = rack::PlaceCaption({kRack, 10.0f}, row, kSheet, rack::ReadableNameHeight(100.0f));
    EXPECT_EQ(at100.side, NameSide::Below);
    const MetreRect& line = at100.places.front().rect;
    EXPECT_NEAR(line.top, 2.0f + kRackHeight, 1e-4f);
    EXPECT_NEAR(line.Height(), 0.1f, 1e-4f);
    EXPECT_NEAR(line.Width(), 1.0f, 1e-4f);
}

// A rack of two units between racks of eight, 5 cm apart: its caption (16 times as wide as high)
// has 3.6 cm above it and as much below it, where the taller racks beside it stand; at 100 pixels
// per metre it goes below them, from its rack's left edge, 2 cm under their bottom (2.5156 m) and
// its full 10 cm high. A caption with something right under its rack goes above the next rack's
// name room instead, 2 cm over it (from 1.78 to 1.88 m), its full 10 cm high; with something right
// over its rack too, it stays squeezed where it was (3.6 cm).
TEST(RackNames, ACaptionSqueezedBetweenTallerRacksGoesBelowThem)
{
    const MetreRect shortRack{5.0f, 5.0f + kRackWidth, 2.0f, 2.0f + 2 * kUnit + 0.16f};
    const MetreRect left = RackAt(5.0f - 0.05f - kRackWidth, 2.0f);
    const MetreRect reach = rack::CaptionReach({shortRack, 16.0f});
    // The caption among the obstacles: on its side, on its line (by hand), within its reach.
    const auto expectCaption = [&](const std::vector<MetreRect>& obstacles, NameSide side, const MetreRect& expected) {
        const rack::RackNames names =
            rack::PlaceCaption({shortRack, 16.0f}, obstacles, kSheet, rack::ReadableNameHeight(100.0f));
        EXPECT_EQ(names.side, side);
        const MetreRect& line = names.places.front().rect;
        EXPECT_NEAR(line.left, expected.left, 1e-4f);
        EXPECT_NEAR(line.right, expected.right, 1e-4f);
        EXPECT_NEAR(line.top, expected.top, 1e-4f);
        EXPECT_NEAR(line.bottom, expected.bottom, 1e-4f);
        EXPECT_TRUE(line.left >= reach.left && line.right <= reach.right && line.top >= reach.top &&
                    line.bottom <= reach.bottom);
    };
    const std::vector<MetreRect> row{left, {left.left, left.right, 1.9f, 2.0f}, kNextRack, kNextRoom};
    expectCaption(row, NameSide::Below, {5.0f, 6.6f, 2.5356f, 2.6356f});

    std::vector<MetreRect> under = row;
    under.push_back({5.0f, 5.5f, shortRack.bottom + 0.1f, shortRack.bottom + 0.5f});
    expectCaption(under, NameSide::Above, {5.0f, 6.6f, 1.78f, 1.88f});

    std::vector<MetreRect> over = under;
    over.push_back({5.1f, 5.3f, 1.7f, 1.95f});
    expectCaption(over, NameSide::Above, {5.0f, 5.0f + 16 * 0.0357875f, 2.0f - 0.0357875f, 2.0f});
}

TEST(RackNames, ADeviceStandsInTheFirstRackThatHoldsItsCentre)
{
    const std::vector<MetreRect> racks{RackAt(1.0f, 1.0f), RackAt(1.2f, 1.0f), RackAt(3.0f, 1.0f)};
    EXPECT_EQ(rack::RackHolding({1.03f, 1.51f, 1.03f, 1.12f}, racks), 0);
    EXPECT_EQ(rack::RackHolding({1.5f, 1.9f, 1.03f, 1.12f}, racks), 1); // past the first, in the second
    EXPECT_EQ(rack::RackHolding({2.0f, 2.4f, 1.03f, 1.12f}, racks), -1);
}

} // namespace
