/*
 * Checks a segmented level bar through its segment rectangles and single pixels of its picture.
 * The value set with SetData decides which segments are lit, while sizes, gaps, frame and label
 * mode decide where they lie. The tests render the bar after a change and before they read
 * rectangles.
 */
#include "widgets/CBar.h"

#include "ControlSnapshot.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

const QColor kLit(0, 220, 0);
const QColor kUnlit(0, 60, 0);

// Segments of 10 units with the highest first, as the bar stacks them from the top: a count of 2
// gives 10..20 and then 0..10.
std::vector<BarSegment> Scale(int count, const QString& label = {})
{
    std::vector<BarSegment> segments;
    for (int i = 0; i < count; ++i) {
        const float top = static_cast<float>((count - i) * 10);
        segments.push_back({top - 10, top, kLit, kUnlit, label});
    }
    return segments;
}

// Paints the bar into an image without a window. Besides the pixels, the tests use it to bring the
// segment rectangles up to date.
QImage Render(CBar& bar)
{
    return bar.grab().toImage();
}

TEST(CBarTest, SegmentsAreStackedWithGapAndFrame)
{
    CBar bar;
    bar.resize(40, 200);
    bar.SetLabelMode(0);
    bar.SetSegments(Scale(10));
    bar.SetSpace(0, 0, 2);
    bar.SetData(35.0);
    Render(bar);
    EXPECT_EQ(bar.GetSegmentHeight(), 16);
    ASSERT_EQ(bar.GetSegmentRects().size(), 10u);
    EXPECT_EQ(bar.GetSegmentRects()[0], QRect(0, 0, 40, 16));
    // Each segment starts one height and one gap below the last: 16 + 2 = 18, then 36.
    EXPECT_EQ(bar.GetSegmentRects()[1].top(), 18);
    EXPECT_EQ(bar.GetSegmentRects()[2].top(), 36);
    SaveControlSnapshot(bar, "CBar_ten");
}

TEST(CBarTest, SharedBoundLightsBothSegments)
{
    CBar bar;
    bar.resize(30, 100);
    bar.SetLabelMode(0);
    bar.SetFrameSize(0);
    // The value 20 is the lower end of the second segment and the upper end of the third; both
    // ends count as inside, so both light up. For the same reason 40 still lights the top one.
    bar.SetSegments(Scale(4)); // 30..40, 20..30, 10..20, 0..10
    struct Row {
        double value;
        std::vector<bool> lit;
    };
    const Row rows[] = {
        {20.0, {false, true, true, false}},
        {25.0, {false, true, false, false}},
        {-1.0, {false, false, false, false}},
        {40.0, {true, false, false, false}},
    };
    for (const Row& row : rows) {
        bar.SetData(row.value);
        const QImage image = Render(bar);
        for (size_t i = 0; i < row.lit.size(); ++i) {
            // The centre is away from frames and gaps, so only the fill colour is compared.
            const QPoint centre = bar.GetSegmentRects()[i].center();
            EXPECT_EQ(image.pixelColor(centre), row.lit[i] ? kLit : kUnlit) << row.value << " segment " << i;
        }
    }
}

TEST(CBarTest, FrameAndInset)
{
    CBar bar;
    bar.resize(30, 100);
    bar.SetLabelMode(0);
    bar.SetSegments(Scale(2));
    // The value 5 lies in the lower segment, 0..10, which covers row 60. Column 0 is its edge and
    // column 15 its middle.
    bar.SetData(5.0);
    QImage image = Render(bar);
    EXPECT_EQ(image.pixelColor(0, 60), QColor(Qt::black)); // frame
    EXPECT_EQ(image.pixelColor(15, 60), kLit);
    bar.SetFrameSize(0);
    image = Render(bar);
    EXPECT_EQ(image.pixelColor(0, 60), kLit);
    bar.resize(30, 9); // segment height 3, frame 3: no inset, no frame
    bar.SetFrameSize(3);
    image = Render(bar);
    EXPECT_EQ(bar.GetSegmentHeight(), 3);
    // A frame of 3 on each side would use up a segment 3 high, so the fill goes right to the
    // corner. That corner is in the upper segment, which the value 5 leaves unlit.
    EXPECT_EQ(image.pixelColor(0, 0), kUnlit);
}

TEST(CBarTest, LabelColumnNeverShrinksAndModeZeroUsesFullWidth)
{
    CBar bar;
    bar.resize(120, 100);
    bar.SetSegments(Scale(3, QStringLiteral("-10 dB")));
    bar.SetSegments(Scale(3, QStringLiteral("0")));
    // "-10 dB" has six characters, and the shorter "0" set afterwards does not reduce that. The
    // bar therefore does not jump sideways when the labels change.
    EXPECT_EQ(bar.GetLabelLength(), 6);
    Render(bar);
    EXPECT_LT(bar.GetSegmentRects()[0].width(), 120);
    // Right edge 119 is the last pixel of 120, so the labels stand on the left here. Mode 2 puts
    // the segments at the left edge instead.
    EXPECT_EQ(bar.GetSegmentRects()[0].right(), 119);
    bar.SetLabelMode(2);
    bar.SetBackground(true, Qt::black);
    Render(bar);
    EXPECT_EQ(bar.GetSegmentRects()[0].left(), 0);
    SaveControlSnapshot(bar, "CBar_labels");
    bar.SetLabelMode(0);
    Render(bar);
    EXPECT_EQ(bar.GetSegmentRects()[0].width(), 120);
}

TEST(CBarTest, RefusesOutOfRangeSizes)
{
    CBar bar;
    // 11 is just past the largest frame and changes nothing; 10 is still accepted.
    EXPECT_EQ(bar.SetFrameSize(11), -1);
    EXPECT_EQ(bar.GetFrameSize(), 1);
    EXPECT_EQ(bar.SetFrameSize(10), 0);
    // Font sizes 0 and 1001 are just outside the range and are ignored without a result code, so
    // the size stays 15.
    bar.SetFontSize(0);
    bar.SetFontSize(1001);
    EXPECT_EQ(bar.GetFontSize(), 15);
    bar.SetFontSize(1000);
    EXPECT_EQ(bar.GetFontSize(), 1000);
}

TEST(CBarTest, ValueIsKeptInSinglePrecision)
{
    CBar bar;
    bar.SetData(0.1);
    // The two doubles differ, but round to the same float. GetData also returns that float
    // widened, not the 0.1 passed in.
    bar.SetData(0.1 + 1e-12);
    EXPECT_EQ(bar.GetValue(), 0.1f);
    EXPECT_DOUBLE_EQ(bar.GetData().toDouble(), static_cast<double>(0.1f));
}

TEST(CBarTest, NothingIsDrawnWithoutSegments)
{
    CBar bar;
    bar.resize(20, 20);
    bar.SetBackground(true, Qt::red);
    const QImage image = Render(bar);
    // Without segments even the background that was switched on is left out.
    EXPECT_NE(image.pixelColor(5, 5), QColor(Qt::red));
}

} // namespace
