#pragma once

// Mouse and key input sent straight to designer widgets, the wait for pictures taken in, and the
// folder for pictures.

#include "designer/BeschriftungCtrl.h"
#include "designer/DCtrl.h"
#include "designer/DParentCtrl.h"
#include "rack/Geometry.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>

namespace designer_test {

inline void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    const QPointF local(at);
    const QPointF global(target->mapToGlobal(at));
    QMouseEvent event(type, local, local, global, button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}

inline void Press(QWidget* target, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                  Qt::MouseButton button = Qt::LeftButton)
{
    SendMouse(target, QEvent::MouseButtonPress, at, button, button, modifiers);
}

inline void MoveHeld(QWidget* target, QPoint at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    SendMouse(target, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton, modifiers);
}

inline void Release(QWidget* target, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    SendMouse(target, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

inline void Key(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &event);
}

// The point p of element e in the coordinates of its canvas.
inline QPoint OnCanvas(const designer::DCtrl& e, QPoint p) { return e.geometry().topLeft() + p; }

// Whether the sheet shows the busy cursor: a picture is being taken in onto it.
inline bool IsBusy(const QWidget& sheet)
{
    return sheet.testAttribute(Qt::WA_SetCursor) && sheet.cursor().shape() == Qt::BusyCursor;
}

// Waits until the pictures being taken in onto the sheet are in or refused: its busy cursor goes.
inline bool WaitUntilTakenIn(const QWidget& sheet)
{
    return QTest::qWaitFor([&sheet] { return !IsBusy(sheet); }, 20000);
}

// A shown canvas of 1000 x 800 pixels at 100 pixels per metre.
class CanvasTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rack::SetPixelsPerMetre(100.0f);
        canvas.resize(1000, 800);
        canvas.SetZoom(100.0f);
        canvas.show();
    }
    void TearDown() override { rack::SetPixelsPerMetre(100.0f); }

    // The mouse through the window system, as a user's (canvas coordinates): each press reaches
    // whatever lies under the pointer, frames included, and the moves and the release follow it.
    void Click(QPoint at, Qt::KeyboardModifiers keys = Qt::NoModifier)
    {
        QTest::mouseClick(canvas.windowHandle(), Qt::LeftButton, keys, at);
        QApplication::processEvents();
    }
    void Drag(QPoint from, QPoint to)
    {
        QTest::mousePress(canvas.windowHandle(), Qt::LeftButton, {}, from);
        QTest::mouseMove(canvas.windowHandle(), from + (to - from) / 2);
        QTest::mouseMove(canvas.windowHandle(), to);
        QTest::mouseRelease(canvas.windowHandle(), Qt::LeftButton, {}, to);
        QApplication::processEvents();
    }

    // A text label at (left, top) metres, width x height, on the canvas.
    designer::BeschriftungCtrl* Label(float left, float top, float width = 0.5f, float height = 0.2f)
    {
        auto* label = new designer::BeschriftungCtrl;
        label->SetHorz(left, width);
        label->SetVert(top, height);
        canvas.AddElement(label);
        label->SetZoom(canvas.Zoom());
        return label;
    }

    designer::DParentCtrl canvas;
};

inline std::string PictureFolder()
{
    const std::string folder = std::string(SONVARD_BINARY_DIR) + "/test-output/designer";
    QDir().mkpath(QString::fromStdString(folder));
    return folder;
}

} // namespace designer_test
