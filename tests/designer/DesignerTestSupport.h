#pragma once

// Mouse and key input sent straight to designer widgets or through their window, menu entries
// chosen with the mouse, a shown designer and its property rows, the wait for pictures taken in,
// a picture too large to decode, and the folder for pictures.

#include "designer/BeschriftungCtrl.h"
#include "designer/DCtrl.h"
#include "designer/DParentCtrl.h"
#include "designer/PropertiesWindow.h"
#include "designer/Sonvard3Test1.h"
#include "rack/Geometry.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDoubleSpinBox>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QStringList>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <utility>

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

// A progressive JPEG whose frame says width x height pixels: a small one, its frame header given
// that size. Its decoder would keep the coefficients of the whole picture.
inline QByteArray ProgressiveJpegHead(int width, int height)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::red);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    EXPECT_TRUE(writer.write(small));
    const qsizetype frame = bytes.indexOf("\xFF\xC2");
    EXPECT_GT(frame, 0);
    bytes[frame + 5] = static_cast<char>(height >> 8);
    bytes[frame + 6] = static_cast<char>(height & 0xFF);
    bytes[frame + 7] = static_cast<char>(width >> 8);
    bytes[frame + 8] = static_cast<char>(width & 0xFF);
    return bytes;
}

// The resident memory of the process in kB as the kernel counts it: now ("VmRSS:") or at its
// highest since the mark was last reset ("VmHWM:"); -1 when the field is missing.
inline long MemoryKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    const std::string name(field);
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name, 0) == 0)
            return std::stol(line.substr(name.size()));
    return -1;
}
// The mark of the highest resident memory set to the memory now.
inline void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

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

// A click of a point of a widget, sent to the widget's window as the platform sends it.
inline void ClickAt(QWidget& widget, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    QTest::mouseClick(widget.window()->windowHandle(), button, {}, widget.mapTo(widget.window(), at));
    QApplication::processEvents();
}

inline void MoveTo(QWidget& widget, QPoint at)
{
    QTest::mouseMove(widget.window()->windowHandle(), widget.mapTo(widget.window(), at));
    QApplication::processEvents();
}

// Chooses an entry of the next menu that opens, as a user does: the pointer goes over the entry
// and clicks it, through the menu's own window; each entry of the path but the last opens a
// submenu.
class MenuChoice {
public:
    explicit MenuChoice(QStringList path) : path_(std::move(path))
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { step(); });
        timer_.start();
    }
    bool Chosen() const { return next_ == path_.size(); }
    QString failure;

private:
    void step()
    {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (busy_ || Chosen() || !menu || !menu->isVisible() || !menu->windowHandle())
            return;
        QAction* entry = nullptr;
        for (QAction* action : menu->actions())
            if (action->text() == path_[next_])
                entry = action;
        if (!entry || !entry->isEnabled()) {
            failure = "no enabled entry " + path_[next_];
            timer_.stop();
            while (QWidget* popup = QApplication::activePopupWidget())
                popup->close();
            return;
        }
        const QPoint at = menu->actionGeometry(entry).center();
        busy_ = true;
        ++next_;
        QTest::mouseMove(menu->windowHandle(), at);
        QTest::mouseClick(menu->windowHandle(), Qt::LeftButton, {}, at);
        busy_ = false;
    }

    QStringList path_;
    qsizetype next_ = 0;
    bool busy_ = false;
    QTimer timer_;
};

// Right-clicks the point of the widget and chooses the path in the menu that opens.
inline void ChooseFromMenuAt(QWidget& widget, QPoint at, const QStringList& path)
{
    MenuChoice choice(path);
    ClickAt(widget, at, Qt::RightButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return choice.Chosen() || !choice.failure.isEmpty(); }, 3000))
        << "no menu came";
    EXPECT_TRUE(choice.failure.isEmpty()) << choice.failure.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }, 3000));
}

// A left drag from a point of the widget by a delta, in steps, sent to the widget's window as
// the platform sends it; the button is released at the end.
inline void DragBy(QWidget& widget, QPoint from, QPoint delta, int steps = 4)
{
    QWindow* window = widget.window()->windowHandle();
    const QPoint start = widget.mapTo(widget.window(), from);
    QTest::mousePress(window, Qt::LeftButton, {}, start);
    for (int step = 1; step <= steps; ++step)
        QTest::mouseMove(window, start + delta * step / steps);
    QTest::mouseRelease(window, Qt::LeftButton, {}, start + delta);
    QApplication::processEvents();
}

// A designer window of the given size with its panes, shown, at zoom 1 (100 pixels per metre for
// a view large enough).
inline std::unique_ptr<designer::Sonvard3Test1> ShownDesigner(QSize size = {900, 700})
{
    rack::SetPixelsPerMetre(100.0f);
    auto window = std::make_unique<designer::Sonvard3Test1>(nullptr);
    window->resize(size);
    window->DockInit();
    window->show();
    QApplication::processEvents();
    window->SetZoom(1.0f);
    return window;
}

// The spin box of a row of the property editor; null when there is none.
inline QDoubleSpinBox* RealRow(const designer::PropertiesWindow& properties, int id)
{
    const int row = properties.RowOf(id);
    return row < 0 ? nullptr : qobject_cast<QDoubleSpinBox*>(properties.Grid().cellWidget(row, 1));
}

// Types text into the spin box of a row of the property editor as a user does, through the window
// system: a click into the field, Ctrl+A, the keys, and Return unless the edit is left open (to be
// ended by what the user does next).
inline void TypeIntoRow(const designer::PropertiesWindow& properties, int id, const char* text, bool pressReturn = true)
{
    const int row = properties.RowOf(id);
    auto* spin = row < 0 ? nullptr : qobject_cast<QAbstractSpinBox*>(properties.Grid().cellWidget(row, 1));
    ASSERT_NE(spin, nullptr) << id;
    QWidget* top = spin->window();
    top->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(top));
    QWindow* window = top->windowHandle();
    QTest::mouseClick(window, Qt::LeftButton, {}, spin->mapTo(top, QPoint(spin->width() / 3, spin->height() / 2)));
    ASSERT_TRUE(QTest::qWaitFor([spin] { return spin->hasFocus(); }, 2000)) << "the field took no focus";
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    for (const char* c = text; *c; ++c)
        QTest::keyClick(window, *c);
    if (pressReturn)
        QTest::keyClick(window, Qt::Key_Return);
    QApplication::processEvents();
}

inline std::string PictureFolder()
{
    const std::string folder = std::string(SONVARD_BINARY_DIR) + "/test-output/designer";
    QDir().mkpath(QString::fromStdString(folder));
    return folder;
}

} // namespace designer_test
