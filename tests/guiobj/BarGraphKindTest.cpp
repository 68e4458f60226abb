// The bar graph kind: segments lit by the shown value or by one bit of it, the segment texts,
// the reader's look and the built-in scales.
#include "GuiObjSnapshot.h"
#include "KindFixture.h"

#include "guiobj/BarGraphKind.h"

#include <QImage>

namespace guitest {
namespace {

using guiobj::CInit;

template <typename T>
class BarGraphKindTest : public ::testing::Test, public KindFixture {};
TYPED_TEST_SUITE(BarGraphKindTest, ElementTypes);

// Publishes one value that falls in the upper of two segments and reads the painted result back
// from a grabbed image, so parsing, scaling and drawing are checked together for the element type
// at hand.
TYPED_TEST(BarGraphKindTest, ShowsTheElementInShownUnitsAndLightsItsSegments)
{
    using U = guiobj::DispatchOf<TypeParam>;
    const int scale = guiobj::ValueTraits<TypeParam>::kScale;
    const uint16_t id = KindParam<TypeParam>::id;
    CInit init;
    // The text alternates a segment number with its fields: segment 0 spans 5 to 10 and is
    // labelled high, segment 1 spans 0 to 4.5 and has no label.
    init.params = {{"AddVal", "0/5,10,red,gray,high/1/0,4.5,green,gray/"}};
    auto bar = this->template Make<guiobj::CBarGraphObj<TypeParam, U>>(id, init);
    bar->resize(60, 100);
    ASSERT_EQ(bar->GetSegments().size(), 2u);
    // Raw values are shown units times kScale, so this is 7 on the bar for any element type. 7
    // lies in 5 to 10 but above 4.5, which lights segment 0 and leaves segment 1 gray.
    this->template Publish<U>(id, {static_cast<U>(7 * scale)});
    // The object's own GetValue stays 0 after the publication; the value being drawn is read
    // through the CBar base.
    EXPECT_FLOAT_EQ(bar->GetValue(), 0);
    EXPECT_FLOAT_EQ(bar->CBar::GetValue(), 7.0f);
    const QImage image = bar->grab().toImage();
    const QRect high = bar->GetSegmentRects()[0];
    const QRect low = bar->GetSegmentRects()[1];
    EXPECT_EQ(image.pixelColor(high.center()), QColor(128, 0, 0)); // the colour name "red"
    EXPECT_EQ(image.pixelColor(low.center()), QColor(128, 128, 128));
    // The typed test runs once per element type, and one picture under this name is enough.
    if (std::is_same_v<TypeParam, int>)
        SaveGuiObjSnapshot(*bar, QStringLiteral("bargraph-kind"));
}

class BarGraphKindOwnTest : public ::testing::Test, public KindFixture {};

TEST_F(BarGraphKindOwnTest, SegmentTexts)
{
    struct Case {
        std::string text;
        bool taken;
        float lower, upper;
        QColor lit, unlit;
        QString label;
    };
    const QColor white(255, 255, 255);
    // Empty pieces between commas are skipped rather than read as 0: "-10,,0,0xFF0000,nocolour"
    // gives the bounds -10 and 0, then the lit colour, then an unknown colour that becomes white.
    // Four pieces are the least that is taken, the label is optional and a sixth piece is ignored.
    // A lower bound that is no number opens the segment downwards to minus infinity.
    const std::vector<Case> cases = {
        {"-10,0,green,gray,-10", true, -10, 0, QColor(0, 128, 0), QColor(128, 128, 128), "-10"},
        {"-10,0,green,gray,-10,x", true, -10, 0, QColor(0, 128, 0), QColor(128, 128, 128), "-10"},
        {"-10,,0,0xFF0000,nocolour", true, -10, 0, QColor(255, 0, 0), white, ""},
        {"-10,0,green", false, 0, 0, {}, {}, ""},
        {"x,1,red,red", true, -std::numeric_limits<float>::infinity(), 1, QColor(128, 0, 0), QColor(128, 0, 0), ""},
    };
    for (const Case& c : cases) {
        BarSegment segment;
        ASSERT_EQ(guiobj::ParseBarSegment(c.text, segment), c.taken) << c.text;
        // A refused text has no expected fields, so there is nothing further to compare.
        if (!c.taken)
            continue;
        EXPECT_EQ(segment.lower, c.lower) << c.text;
        EXPECT_EQ(segment.upper, c.upper) << c.text;
        EXPECT_EQ(segment.color, c.lit) << c.text;
        EXPECT_EQ(segment.color2, c.unlit) << c.text;
        EXPECT_EQ(segment.text, c.label) << c.text;
    }
}

TEST_F(BarGraphKindOwnTest, OneBitShowsAsOnOrOff)
{
    struct Case {
        const char* bit;
        int value;
        float shown;
    };
    // A clear bit shows as -1, not 0. Bit 3 is set in 8 (binary 1000) and clear in 7 (0111); 35
    // lands on the same bit, since 35 - 32 = 3. A bit number that is negative or no number turns
    // the bit test off, and the value itself shows.
    for (const Case& c : std::vector<Case>{{"3", 8, 1}, {"3", 7, -1}, {"35", 8, 1}, {"x", 8, 8}, {"-2", 8, 8}}) {
        CInit init;
        init.params = {{"bit_elem", c.bit}};
        auto bar = Make<guiobj::CBarGraphObj<int, int>>(1, init);
        Publish<int>(1, {c.value});
        EXPECT_EQ(bar->CBar::GetValue(), c.shown) << c.bit << " " << c.value;
    }
    CInit init;
    init.params = {{"bit_elem", "0"}};
    auto gain = Make<guiobj::CBarGraphObj<spec_dataobj::gain, int>>(2, init);
    // The fraction is cut towards zero; rounding down to -4 would clear bit 0 and show -1.
    Publish<int>(2, {-35}); // -3.5 tests the bits of -3, whose bit 0 is set
    EXPECT_EQ(gain->CBar::GetValue(), 1.0f);
}

TEST_F(BarGraphKindOwnTest, ReaderLookAndBuiltInScales)
{
    CInit init;
    // Fontsize 200 and Framesize 10 are not taken over and end as 15 and 1, while the gap of 9 and
    // label mode 0 are used as given.
    init.params = {{"Fontsize", "200"}, {"Framesize", "10"}, {"Space", "9"}, {"Align", "0"}, {"Color", "0,0,255"}};
    auto plain = Make<guiobj::CBarGraphObj<int, int>>(1, init);
    EXPECT_EQ(plain->GetFontSize(), 15);
    EXPECT_EQ(plain->GetFrameSize(), 1);
    EXPECT_EQ(plain->GetGap(), 9);
    EXPECT_EQ(plain->GetLabelMode(), 0);
    EXPECT_EQ(plain->GetTextColor(), QColor(0, 0, 255));
    EXPECT_TRUE(plain->GetSegments().empty());

    struct Scale {
        const char* name;
        size_t count;
        int labelMode;
    };
    for (const Scale& s : std::vector<Scale>{{"medium", 21, 1}, {"dynamic", 27, 2}, {"dynamic2", 31, 2},
                                             {"dynamic3", 44, 2}}) {
        // The new list replaces the earlier attributes. With a built-in scale, the font size of 20
        // and the red background have no effect: the size is 10 and the background stays off.
        init.params = {{"DefaultSetting", s.name}, {"Fontsize", "20"}, {"SetBackground", "red"}};
        auto bar = Make<guiobj::CBarGraphObj<float, float>>(4, init);
        EXPECT_EQ(bar->GetSegments().size(), s.count) << s.name;
        EXPECT_EQ(bar->GetLabelMode(), s.labelMode) << s.name;
        EXPECT_EQ(bar->GetFontSize(), 10);
        EXPECT_FALSE(bar->IsBackgroundOn());
        // Nothing has been published in this test, so this is the value the bar starts with.
        EXPECT_EQ(bar->CBar::GetValue(), -100.0f);
    }
    // Scale names are case-sensitive; an unknown one leaves the bar without segments.
    init.params = {{"DefaultSetting", "Medium"}};
    auto ignored = Make<guiobj::CBarGraphObj<float, float>>(4, init);
    EXPECT_TRUE(ignored->GetSegments().empty());

    // Lit segments of "dynamic2" at -45: the four bottom ones.
    std::vector<BarSegment> scale;
    ASSERT_TRUE(guiobj::BuiltInBarScale("dynamic2", scale));
    int lit = 0;
    // Both bounds are inclusive, so a value on a bound shared by two segments would count for
    // both.
    for (const BarSegment& segment : scale)
        lit += segment.lower <= -45.0f && -45.0f <= segment.upper;
    EXPECT_EQ(lit, 4);
    EXPECT_EQ(scale.back().lower, -60.0f);
    ASSERT_TRUE(guiobj::BuiltInBarScale("dynamic3", scale));
    // This label is a single blank, which differs from having no label.
    EXPECT_EQ(scale[scale.size() - 4].text, " ");
}

} // namespace
} // namespace guitest
