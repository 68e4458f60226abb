#pragma once

// Helpers of the widget tests: pictures for a person to look at, mouse events with explicit
// buttons, and answering modal dialogs and menus from inside their event loops.

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace widgets::diagram_test {

// Renders the widget and writes it to <build>/test-output/widgets/<name>.png.
inline QImage SavePicture(QWidget& widget, const QString& name)
{
    const QString dir = QStringLiteral(SONVARD_BINARY_DIR "/test-output/widgets");
    QDir().mkpath(dir);
    const QImage picture = widget.grab().toImage();
    picture.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    return picture;
}

inline void SendMouse(QWidget& w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons buttons,
                      Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(p), w.mapToGlobal(QPointF(p)), button, buttons, modifiers);
    QApplication::sendEvent(&w, &e);
}

// Press at `from`, move in steps to `to`, release there.
inline void Drag(QWidget& w, Qt::MouseButton button, QPoint from, QPoint to,
                 Qt::KeyboardModifiers modifiers = Qt::NoModifier, int steps = 4)
{
    SendMouse(w, QEvent::MouseButtonPress, from, button, button, modifiers);
    for (int i = 1; i <= steps; ++i)
        SendMouse(w, QEvent::MouseMove, from + (to - from) * i / steps, Qt::NoButton, button, modifiers);
    SendMouse(w, QEvent::MouseButtonRelease, to, button, Qt::NoButton, modifiers);
}

// Runs `answer` on the modal dialog (or menu) that opens next.
template <typename Dialog>
void AnswerNextModal(std::function<void(Dialog&)> answer)
{
    QTimer::singleShot(0, [answer] {
        if (auto* d = qobject_cast<Dialog*>(QApplication::activeModalWidget()))
            answer(*d);
    });
}

// Chooses the entry `text` of the next popup menu (an empty text closes it); `entries` gets the
// menu's entries.
inline void ChooseFromNextMenu(const QString& text, QStringList* entries = nullptr)
{
    QTimer::singleShot(0, [text, entries] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions()) {
            if (entries)
                entries->append(a->text());
            if (a->text() == text)
                chosen = a;
        }
        if (chosen)
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
        else
            menu->close();
    });
}

} // namespace widgets::diagram_test
