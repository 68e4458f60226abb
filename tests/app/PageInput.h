#pragma once

// A user's input on a device page in the running window: the processing tab of a control
// chosen, mouse events with explicit buttons, and the writes a simulated device received.

#include "guiobj/TabPages.h"
#include "support/SimWrites.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

namespace pageinput {

// The processing tab that holds the widget becomes the one shown, as a click on its tab does.
inline void ShowTabOf(QWidget& widget)
{
    for (QWidget* page = &widget; page && page->parentWidget(); page = page->parentWidget()) {
        auto* tabs = dynamic_cast<guiobj::TabPages*>(page->parentWidget()->parentWidget());
        if (!tabs)
            continue;
        for (int i = 0; i < tabs->TabCount(); ++i)
            if (tabs->PageOf(tabs->TabKey(i)) == page && tabs->Selected() != i)
                QTest::mouseClick(&tabs->Bar(), Qt::LeftButton, {}, tabs->Bar().tabRect(i).center());
    }
    QCoreApplication::processEvents();
}

// A press or release of the left button, or a move with the buttons held.
inline void SendMouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

using testsupport::WriteCounts;

} // namespace pageinput
