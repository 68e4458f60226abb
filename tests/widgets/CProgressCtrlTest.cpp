/*
 * Checks a progress bar by the pixel position it computes, the text it shows and the picture it
 * paints. Set takes the done and total amounts; with a known total the position is a share of the
 * 200 pixels, otherwise it runs with the clock. A subclass replaces that clock and counts
 * repaints, so the running bar can be tested without waiting. Text and colours are set separately
 * and are judged from a rendered image.
 */
#include "widgets/CProgressCtrl.h"

#include "ControlSnapshot.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <map>
#include <thread>

namespace {

// Shows the bar and handles the first events before it resets the counter, so that a test counts
// only the repaints it causes.
class ClockedProgress : public CProgressCtrl {
public:
    ClockedProgress()
    {
        resize(200, 20);
        show();
        QCoreApplication::processEvents();
        paints = 0;
    }
    // Starts at a whole multiple of 15 ms, the time per pixel of the running bar. A test can
    // therefore tell 14 ms, still the same pixel, from 15 ms.
    qint64 now = 1000 * 15;
    int paints = 0;

protected:
    qint64 MillisecondsSinceStart() const override { return now; }
    void paintEvent(QPaintEvent* event) override
    {
        ++paints;
        CProgressCtrl::paintEvent(event);
    }
};

TEST(CProgressCtrlTest, PositionFollowsTheShareOfTheLength)
{
    struct Row {
        int actual;
        int total;
        int position;
    };
    // Amounts below 0 or above the total stop at the ends. The large rows would overflow 32 bits
    // if multiplied by the length first: 30,000,000 x 200 is 6,000,000,000, yet the result must be
    // 150.
    const Row rows[] = {
        {5, 10, 100},       {20, 10, 200},         {0, 10, 0},
        {-5, 10, 0},        {INT_MAX, INT_MAX, 200}, {1'000'000'000, 2'000'000'000, 100},
        {INT_MAX, 1, 200},  {30'000'000, 40'000'000, 150},
    };
    ClockedProgress bar;
    for (const Row& row : rows) {
        bar.Set(row.actual, row.total);
        EXPECT_EQ(bar.GetPosition(), row.position) << row.actual << "/" << row.total;
    }
}

TEST(CProgressCtrlTest, UnknownTotalRunsWithTheClock)
{
    ClockedProgress bar;
    bar.Set(0, 0);
    const int first = bar.GetPosition();
    QCoreApplication::processEvents();
    const int paintsAfterFirst = bar.paints;
    // 14 ms stay within the same step: the position holds and nothing is repainted. The next
    // millisecond completes the step.
    bar.now += 14;
    bar.Set(0, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.GetPosition(), first);
    EXPECT_EQ(bar.paints, paintsAfterFirst);
    bar.now += 1;
    bar.Set(0, 0);
    EXPECT_EQ(bar.GetPosition(), (first + 1) % 250); // cycle 200 + 50
    // 249 is the last position of the cycle of 250. A negative total counts as unknown, just like
    // 0.
    bar.now = 15 * 249;
    bar.Set(0, -1);
    EXPECT_EQ(bar.GetPosition(), 249);
    SaveControlSnapshot(bar, "CProgressCtrl_running");
}

TEST(CProgressCtrlTest, ShownTextIsOwnTextOrPercentage)
{
    ClockedProgress bar;
    bar.Set(1, 3);
    EXPECT_EQ(bar.ShownText(), QString());
    bar.SetPercent(true);
    EXPECT_EQ(bar.ShownText(), QStringLiteral("33 %"));
    SaveControlSnapshot(bar, "CProgressCtrl_percent");
    // A text of its own wins over the percentage even while that is switched on; clearing the text
    // brings the percentage back.
    bar.SetText(QStringLiteral("Writing page 3"));
    EXPECT_EQ(bar.ShownText(), QStringLiteral("Writing page 3"));
    bar.Set(INT_MAX, INT_MAX);
    bar.SetText({});
    EXPECT_EQ(bar.ShownText(), QStringLiteral("100 %"));
}

TEST(CProgressCtrlTest, TextMayBeSetFromAnotherThreadWhilePainting)
{
    ClockedProgress bar;
    bar.SetBarColor(QColor(40, 120, 200));
    bar.Set(7, 10);
    std::atomic<bool> done = false;
    // Only SetText is called from the second thread; painting and events stay on this one. The
    // loop below keeps painting until the writer is done, so that the two really overlap.
    std::thread writer([&] {
        for (int i = 0; i < 500; ++i)
            bar.SetText(QStringLiteral("step %1").arg(i));
        done = true;
    });
    while (!done) {
        bar.grab();
        QCoreApplication::processEvents();
    }
    // The thread uses bar and done by reference, so it must end before they go out of scope. After
    // the join the last text written must be the one shown.
    writer.join();
    EXPECT_EQ(bar.ShownText(), QStringLiteral("step 499"));
    SaveControlSnapshot(bar, "CProgressCtrl_text");
}

// The colour most pixels of the text's box show besides the text's own: what the text stands on.
QColor GroundUnderText(const QImage& image, const QRect& box, const QColor& text)
{
    // Counts the pixels by colour, without the text's own and those outside the image. Smoothed
    // letter edges scatter over many shades, so the flat ground wins. If nothing is left to count,
    // the result is an invalid colour.
    std::map<QRgb, int> counts;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (image.rect().contains(x, y) && image.pixelColor(x, y).rgb() != text.rgb())
                ++counts[image.pixelColor(x, y).rgb()];
    const auto most = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    return most == counts.end() ? QColor() : QColor::fromRgb(most->first);
}

// Contrast ratio from 1 for equal colours to 21 for black on white: (1 + 0.05) / (0 + 0.05). The
// order of the two colours does not matter.
double Contrast(const QColor& a, const QColor& b)
{
    const auto luminance = [](const QColor& c) {
        // Colour channels are stored with a gamma curve; this turns one back into linear light
        // before the channels are weighted.
        const auto linear = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The updater's outcome texts in their own colours read on a full bar and on an empty one.
TEST(CProgressCtrlTest, AColouredTextReadsOnWhatItStandsOn)
{
    struct Row {
        const char* text;
        QColor colour;
        int actual;
    };
    // An amount of 1 out of 1 fills the bar, 0 leaves it empty. No single ground suits all three
    // colours: red reaches only about 4.0 on white and needs one close to black, while blue needs
    // a light one.
    const Row rows[] = {{"OK", QColor(0, 255, 0), 1}, {"ERROR", QColor(255, 0, 0), 0},
                        {"updating...", QColor(0, 0, 255), 1}, {"OK", QColor(0, 255, 0), 0}};
    for (const Row& row : rows) {
        ClockedProgress bar;
        bar.Set(row.actual, 1);
        bar.SetText(QString::fromLatin1(row.text));
        bar.SetTextColor(row.colour);
        QCoreApplication::processEvents();
        const QImage image = bar.grab().toImage();
        // The box of the shown text centred in the bar, which limits the count to the pixels
        // around the letters.
        const QRect box = bar.fontMetrics().boundingRect(bar.rect(), Qt::AlignCenter, bar.ShownText());
        const QColor ground = GroundUnderText(image, box, row.colour);
        EXPECT_GE(Contrast(row.colour, ground), 4.5) << row.text << " on " << ground.name().toStdString();
        // "OK" occurs twice; only the one on the full bar is saved, so the second does not
        // overwrite its picture.
        if (row.actual == 1 && row.colour == QColor(0, 255, 0))
            SaveControlSnapshot(bar, "CProgressCtrl_ok");
    }
}

} // namespace
