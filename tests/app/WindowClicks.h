#pragma once

// Clicks and typing of a user, through the window system.

#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>

// A press and release of the left button on the widget's middle.
inline void ClickOnMiddle(QWidget& widget)
{
    QWindow* frame = widget.window()->windowHandle();
    ASSERT_NE(frame, nullptr);
    QTest::mouseClick(frame, Qt::LeftButton, {}, frame->mapFromGlobal(widget.mapToGlobal(widget.rect().center())));
}

// The user replaces the field's text by typing.
inline void TypeInto(QLineEdit& field, const std::string& text)
{
    ClickOnMiddle(field);
    QWindow* frame = field.window()->windowHandle();
    QTest::keyClick(frame, Qt::Key_A, Qt::ControlModifier);
    for (const char c : text)
        QTest::keyClick(frame, c);
}
