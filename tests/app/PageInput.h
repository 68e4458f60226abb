#pragma once

// A user's input on a device page in the running window: the processing tab of a control
// chosen, mouse events with explicit buttons, and the writes a simulated device received.

#include "IOCP/AspFrame.h"
#include "guiobj/TabPages.h"
#include "sim/SimDevice.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <map>
#include <utility>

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

// How often each object (id, sid) was written to the simulated device since its record was last
// cleared.
inline std::map<std::pair<int, int>, int> WriteCounts(const sim::SimDevice& device)
{
    std::map<std::pair<int, int>, int> writes;
    for (const auto& frame : device.ReceivedFrames())
        for (const sim::ReceivedPacket& packet : frame)
            if (packet.Kind() == iocp::AspKindWrite)
                ++writes[{packet.id, packet.sid}];
    return writes;
}

} // namespace pageinput
