// The mouse lock drops mouse input meant for its window and the widgets inside it, leaves other
// windows alone, and ends with its release.

#include "app/MouseLock.h"

#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST(MouseLockTest, DropsClicksInItsWindowOnlyWhileSet)
{
    QWidget window;
    auto* inside = new QPushButton("inside", &window);
    QDialog other(&window); // a window of its own, such as the merge window
    auto* outside = new QPushButton("outside", &other);
    window.show();
    other.show();
    QSignalSpy insideClicks(inside, &QPushButton::clicked);
    QSignalSpy outsideClicks(outside, &QPushButton::clicked);

    app::MouseLock lock(window);
    lock.Set(true);
    QTest::mouseClick(inside, Qt::LeftButton);
    QTest::mouseClick(outside, Qt::LeftButton);
    EXPECT_EQ(insideClicks.count(), 0);
    EXPECT_EQ(outsideClicks.count(), 1);

    lock.Set(true); // a plain flag: the first release ends it
    lock.Set(false);
    QTest::mouseClick(inside, Qt::LeftButton);
    EXPECT_EQ(insideClicks.count(), 1);
}
