#pragma once

// Acts on the next modal dialog of class D that a command opens (the act must end it), then
// lets the command go on; the dialogs run their own event loops, so the act runs from a timer
// inside them.

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

template <typename D>
bool WhileModal(const std::function<void(D&)>& act, const std::function<void()>& command)
{
    bool acted = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog || acted)
            return;
        acted = true;
        timer.stop();
        act(*dialog);
    });
    timer.start();
    command();
    EXPECT_TRUE(acted) << "no dialog opened";
    return acted;
}
