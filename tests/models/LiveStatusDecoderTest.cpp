/*
 * Feeds raw status blocks and float readings to a decoder and checks which objects it publishes,
 * with what values. The model family, the block's sid and the number of values together choose the
 * layout, and a count the family has no layout for publishes nothing. The helpers build the
 * expected objects independently of the decoder. Decoders are made afresh from a family, or for
 * RWB from its channel counts too, and no test relies on another.
 */
#include "models/LiveStatusDecoder.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

namespace live_status_decoder {

using namespace models;
using model::Obj;

namespace {

using Values = std::map<std::pair<int, int>, int>;

// Drops the order of the decoded values, and of two values for one object keeps the later. Tests
// that care about order compare the vector itself.
Values AsMap(const std::vector<StatusValue>& decoded)
{
    Values out;
    for (const StatusValue& v : decoded)
        out[{v.key.id, v.key.sid}] = v.value;
    return out;
}

// Layout i/o of x: (61004, k) = x[k] for k < i, (61004, 100 + k) = x[i + k] for k < o.
Values Layout(int inputs, int outputs, const std::vector<int>& x)
{
    // x needs at least inputs + outputs values; further ones are left out, as in a Kelo44 block of
    // 7 laid out as 2 and 4.
    Values out;
    for (int k = 0; k < inputs; ++k)
        out[{61004, k}] = x[size_t(k)];
    for (int k = 0; k < outputs; ++k)
        out[{61004, 100 + k}] = x[size_t(inputs + k)];
    return out;
}

// Consecutive values from 1 on differ from one another and from 0, so a value published under the
// wrong object shows up.
std::vector<int> Count(int n, int first = 1)
{
    std::vector<int> v;
    for (int k = 0; k < n; ++k)
        v.push_back(first + k);
    return v;
}

// The levels expected from the steps of a (48, 101) block.
std::vector<int> Levels(const std::vector<int>& steps)
{
    std::vector<int> w;
    for (int s : steps)
        w.push_back(-5 * s);
    return w;
}

} // namespace

TEST(LiveStatusDecoderTest, BlockLayoutsByFamilyAndCount)
{
    struct Case {
        ModelFamily family;
        int sid;
        int n;
        int inputs; // -1: nothing is published
        int outputs;
    };
    // Rows next to a valid count show where a layout ends: KELO3JUV takes 10 values but neither 9
    // nor 11. The sid matters as well: 12 values from KELO88 mean nothing in block 100 but 4
    // inputs and 8 outputs in block 101. Some layouts accept a longer block and ignore the rest,
    // such as Kelo12 with 5 values in block 101, of which 3 are published.
    const Case cases[] = {
        {ModelFamily::Kelo12, 100, 3, 1, 2},    {ModelFamily::Kelo12, 101, 5, 1, 2},
        {ModelFamily::Kelo12, 100, 2, -1, 0},   {ModelFamily::Kelo44, 100, 8, 4, 4},
        {ModelFamily::Kelo44, 100, 7, 2, 4},    {ModelFamily::Kelo44, 100, 4, 2, 2},
        {ModelFamily::Kelo44, 100, 5, -1, 0},   {ModelFamily::Kelo44, 101, 5, -1, 0},
        {ModelFamily::Kelo44, 101, 4, 2, 2},    {ModelFamily::Kelo44, 101, 9, 4, 4},
        {ModelFamily::Kelo24, 100, 4, 2, 2},    {ModelFamily::Kelo24, 101, 8, 2, 4},
        {ModelFamily::Kelo2S, 100, 4, -1, 0},   {ModelFamily::Kelo2S, 101, 6, 2, 4},
        {ModelFamily::KELO3JUV, 100, 10, 2, 8}, {ModelFamily::KELO3JUV, 100, 9, -1, 0},
        {ModelFamily::KELO3JUV, 100, 11, -1, 0}, {ModelFamily::KELO3JUV, 101, 10, -1, 0},
        {ModelFamily::KELO3, 100, 6, 2, 4},     {ModelFamily::KELO3, 100, 8, 4, 4},
        {ModelFamily::KELO3, 100, 7, -1, 0},    {ModelFamily::KELO3, 100, 13, 4, 8},
        {ModelFamily::KELO88, 100, 8, 4, 4},    {ModelFamily::KELO88, 100, 12, -1, 0},
        {ModelFamily::KELO88, 100, 16, 8, 8},   {ModelFamily::KELO88, 101, 12, 4, 8},
        {ModelFamily::Z6, 101, 8, 4, 4},        {ModelFamily::Z6, 100, 9, -1, 0},
        {ModelFamily::Morra, 100, 18, 2, 16},   {ModelFamily::Morra, 100, 20, -1, 0},
        {ModelFamily::Morra, 101, 10, -1, 0},   {ModelFamily::VORQ, 100, 2, 2, 0},
        {ModelFamily::VORQ, 100, 20, 2, 18},    {ModelFamily::VORQ, 100, 19, -1, 0},
        {ModelFamily::VORQ, 101, 2, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(ClassName(c.family)) + " (48," + std::to_string(c.sid) + ") n=" + std::to_string(c.n));
        const std::vector<int> v = Count(c.n);
        // One decoder call per row; only block 101 holds steps, so only there are the expected
        // values converted to levels.
        const Values decoded = AsMap(LiveStatusDecoder(c.family).DecodeInts(c.sid, v));
        if (c.inputs < 0)
            EXPECT_TRUE(decoded.empty());
        else
            EXPECT_EQ(decoded, Layout(c.inputs, c.outputs, c.sid == 101 ? Levels(v) : v));
    }
}

TEST(LiveStatusDecoderTest, LevelsAreMinusFiveTimesTheSteps)
{
    const auto decoded = LiveStatusDecoder(ModelFamily::Kelo12).DecodeInts(101, {2, 4, 6});
    const std::vector<StatusValue> expected{{Obj(61004, 0), -10}, {Obj(61004, 100), -20}, {Obj(61004, 101), -30}};
    // Compared as a vector, so the input must also come before the outputs.
    EXPECT_EQ(decoded, expected);
}

TEST(LiveStatusDecoderTest, RwbFollowsItsChannelCounts)
{
    // For RWB the layout comes from the constructor's counts, here 2 inputs and 4 outputs: a block
    // of 6 values fits and one of 7 does not.
    const LiveStatusDecoder rwb(ModelFamily::RWB, 2, 4);
    EXPECT_EQ(AsMap(rwb.DecodeInts(100, Count(6))), Layout(2, 4, Count(6)));
    EXPECT_TRUE(rwb.DecodeInts(100, Count(7)).empty());
    EXPECT_TRUE(rwb.DecodeInts(101, Count(6)).empty());
    // The fraction is cut off towards zero: 3.9 gives 3, and -2.5 gives -2, not -3.
    EXPECT_EQ(AsMap(rwb.DecodeFloats({3.9f, -2.5f})), (Values{{{29, 8}, 3}, {{29, 18}, -2}}));
    EXPECT_TRUE(rwb.DecodeFloats({1, 2, 3}).empty());
    EXPECT_TRUE(LiveStatusDecoder(ModelFamily::RWB, 0, 0).DecodeFloats({}).empty());
}

TEST(LiveStatusDecoderTest, Kelo3CombinesLevelPairs)
{
    // Eight steps publish sixteen values, four each from sids 400, 420, 440 and 460. Two
    // neighbouring steps make a pair, with its power at 460 + k and its load at 440 + k.
    const LiveStatusDecoder kelo3(ModelFamily::KELO3);
    Values expected;
    for (int k = 0; k < 4; ++k) {
        expected[{61004, 400 + k}] = 0;
        expected[{61004, 420 + k}] = 0;
        // Two levels of 0 give a power of 10^0 = 1, and the load is then that of 2800 alone.
        expected[{61004, 460 + k}] = 1;
        expected[{61004, 440 + k}] = 34; // 10 log10(2800) = 34.47
    }
    EXPECT_EQ(AsMap(kelo3.DecodeInts(101, std::vector<int>(8, 0))), expected);

    // Steps -4 and -2 give levels 20 and 10: power 10^(1 + 0.5) = 31.6, load 10 log10(31.6 * 2800).
    const Values pair = AsMap(kelo3.DecodeInts(101, {-4, -2, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(pair.at({61004, 400}), 20);
    EXPECT_EQ(pair.at({61004, 401}), 10);
    // Fractions are cut off here too: 31.6 becomes 31, while the load is worked out from the
    // unrounded power, 49.47, and becomes 49.
    EXPECT_EQ(pair.at({61004, 460}), 31);
    EXPECT_EQ(pair.at({61004, 440}), 49);
    // Huge steps overflow the power; the conversion does not misbehave.
    EXPECT_EQ(AsMap(kelo3.DecodeInts(101, {INT_MIN, INT_MIN, 0, 0, 0, 0, 0, 0})).size(), 16u);
    // Exactly eight steps are needed; one fewer or one more publishes nothing.
    EXPECT_TRUE(kelo3.DecodeInts(101, std::vector<int>(7, 0)).empty());
    EXPECT_TRUE(kelo3.DecodeInts(101, std::vector<int>(9, 0)).empty());
}

TEST(LiveStatusDecoderTest, FirstStatusWordBits)
{
    // The word holds two groups of bits flags: one from bit 0, published from sid 300, and one
    // from bit high, published from sid 200.
    struct Case {
        ModelFamily family;
        int bits;
        int high;
    };
    // Kelo12 uses only 2 bits of each group, yet its second group still starts at bit 4.
    const Case cases[] = {{ModelFamily::Kelo12, 2, 4}, {ModelFamily::Kelo2S, 4, 4}, {ModelFamily::KELO3, 4, 4},
                          {ModelFamily::Z6, 8, 8}, {ModelFamily::RWB, 8, 8}};
    // The bits differ between the groups, so swapping them would fail: for Kelo12 bits 0 and 1 are
    // clear and bits 4 and 5 set; for Z6 the low byte is 0x3C and the high one 0x5A.
    const int word = 0x5A3C;
    for (const Case& c : cases) {
        Values expected;
        for (int k = 0; k < c.bits; ++k) {
            expected[{61004, 300 + k}] = (word >> k) & 1;
            expected[{61004, 200 + k}] = (word >> (c.high + k)) & 1;
        }
        // The 99 is a second value in the block, which must not add or change anything.
        EXPECT_EQ(AsMap(LiveStatusDecoder(c.family).DecodeInts(102, {word, 99})), expected) << ClassName(c.family);
        EXPECT_TRUE(LiveStatusDecoder(c.family).DecodeInts(102, {}).empty());
    }
}

TEST(LiveStatusDecoderTest, SecondStatusWordBits)
{
    // Every derived object of the family, with the bits that are set.
    auto ones = [](ModelFamily family, int word) {
        // Objects are listed in the order decoded, not sorted, so the comparisons below fix the
        // order too: (61007, 10) comes before (60007, 10).
        std::vector<std::pair<int, int>> set;
        for (const StatusValue& v : LiveStatusDecoder(family).DecodeInts(103, {word}))
            if (v.value)
                set.push_back({v.key.id, v.key.sid});
        return set;
    };
    using Keys = std::vector<std::pair<int, int>>;
    // Bits 7 and 9 are set, and together they turn on six objects: one bit can feed a device-wide
    // flag and one for each channel.
    EXPECT_EQ(ones(ModelFamily::Kelo12, 0x280),
              (Keys{{60007, 23}, {60007, 25}, {61005, 200}, {61005, 201}, {61005, 300}, {61005, 301}}));
    // A word of 0 still publishes all 13 objects, with value 0, so that flags set earlier are
    // cleared.
    EXPECT_EQ(LiveStatusDecoder(ModelFamily::Kelo12).DecodeInts(103, {0}).size(), 13u);
    EXPECT_EQ(ones(ModelFamily::Kelo2S, 0x400), (Keys{{61005, 103}}));
    EXPECT_EQ(ones(ModelFamily::Kelo2S, 0x80),
              (Keys{{60007, 23}, {61005, 200}, {61005, 201}, {61005, 202}, {61005, 203}}));
    EXPECT_EQ(ones(ModelFamily::Kelo2S, 0x1),
              (Keys{{61007, 10}, {60007, 10}, {61005, 10}, {61005, 11}, {61005, 12}, {61005, 13}}));
    // Bits 1, 12 and 17: three set bits, three objects.
    EXPECT_EQ(ones(ModelFamily::Kelo44, 0x21002),
              (Keys{{61005, 11}, {61005, 200}, {61005, 301}}));
    EXPECT_EQ(ones(ModelFamily::Kelo24, 0x30),
              (Keys{{60007, 20}, {60007, 21}, {61005, 100}, {61005, 101}}));
    // Bits 0, 2, 8 and 16 turn on five objects.
    EXPECT_EQ(ones(ModelFamily::KELO3, 0x10105),
              (Keys{{60007, 10}, {61005, 10}, {61005, 12}, {61005, 200}, {61005, 300}}));
    EXPECT_EQ(ones(ModelFamily::Morra, 0x3), (Keys{{61005, 10}, {61005, 11}}));
    // With all 32 bits set the size still counts only the objects VORQ derives, which are two.
    EXPECT_EQ(LiveStatusDecoder(ModelFamily::VORQ).DecodeInts(103, {-1}).size(), 2u);
    EXPECT_TRUE(LiveStatusDecoder(ModelFamily::VORQ).DecodeInts(103, {}).empty());
}

TEST(LiveStatusDecoderTest, FloatReadingsNeedTheExactCount)
{
    // The value tells its index, and the .75 tells cutting from rounding: index 4 holds 4.75 and
    // must come out as 4, not 5.
    auto floats = [](int n) {
        std::vector<float> f;
        for (int k = 0; k < n; ++k)
            f.push_back(float(k) + 0.75f);
        return f;
    };
    // Of six readings Kelo12 publishes only the last two, indexes 4 and 5.
    EXPECT_EQ(AsMap(LiveStatusDecoder(ModelFamily::Kelo12).DecodeFloats(floats(6))),
              (Values{{{90, 8}, 4}, {{91, 8}, 5}}));
    EXPECT_TRUE(LiveStatusDecoder(ModelFamily::Kelo12).DecodeFloats(floats(7)).empty());
    EXPECT_EQ(AsMap(LiveStatusDecoder(ModelFamily::Morra).DecodeFloats(floats(12))),
              (Values{{{90, 8}, 8}, {{91, 8}, 9}, {{92, 8}, 10}, {{93, 8}, 11}}));
    EXPECT_TRUE(LiveStatusDecoder(ModelFamily::Kelo44).DecodeFloats(floats(13)).empty());
    const Values z6 = AsMap(LiveStatusDecoder(ModelFamily::Z6).DecodeFloats(floats(24)));
    EXPECT_EQ(z6.size(), 8u);
    // The last of the 24 readings, 23.75 with its fraction cut off.
    EXPECT_EQ(z6.at({97, 8}), 23);
    EXPECT_TRUE(LiveStatusDecoder(ModelFamily::KELO88).DecodeFloats(floats(12)).empty());
    // Readings out of the int range take the platform's conversion value instead of misbehaving.
    const Values big = AsMap(LiveStatusDecoder(ModelFamily::Kelo12).DecodeFloats({0, 0, 0, 0, 1e20f, -1e20f}));
    // Both signs end at INT_MIN, so a reading far too large comes out negative.
    EXPECT_EQ(big.at({90, 8}), INT_MIN);
    EXPECT_EQ(big.at({91, 8}), INT_MIN);
}

} // namespace live_status_decoder
