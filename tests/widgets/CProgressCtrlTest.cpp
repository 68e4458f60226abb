#include "widgets/CProgressCtrl.h"

#include "ControlSnapshot.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <thread>

namespace {

class ClockedProgress : public CProgressCtrl {
public:
    ClockedProgress()
    {
        resize(200, 20);
        show();
        QCoreApplication::processEvents();
        paints = 0;
    }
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
    bar.now += 14;
    bar.Set(0, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.GetPosition(), first);
    EXPECT_EQ(bar.paints, paintsAfterFirst);
    bar.now += 1;
    bar.Set(0, 0);
    EXPECT_EQ(bar.GetPosition(), (first + 1) % 250); // cycle 200 + 50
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
    std::thread writer([&] {
        for (int i = 0; i < 500; ++i)
            bar.SetText(QStringLiteral("step %1").arg(i));
        done = true;
    });
    while (!done) {
        bar.grab();
        QCoreApplication::processEvents();
    }
    writer.join();
    EXPECT_EQ(bar.ShownText(), QStringLiteral("step 499"));
    SaveControlSnapshot(bar, "CProgressCtrl_text");
}

} // namespace
