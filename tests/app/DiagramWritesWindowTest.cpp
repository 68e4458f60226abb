// The response diagrams of a device page in the running window against a simulated device: a
// click on a handle that does not move it writes nothing; a drag writes what it changed, once;
// the focus leaving the diagram, after a drag or during one, writes nothing more.

#include "PageInput.h"
#include "SimWindowFixture.h"
#include "app/DeviceViews.h"
#include "guiobj/CFactory.h"
#include "guiobj/FIRDiagramObj.h"
#include "guiobj/IIRDiagramObj.h"
#include "guiobj/LimExpDiagramObj.h"
#include "guiobj/XOVDiagramObj.h"
#include "widgets/CDiagram.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <map>

namespace diagram_writes_window {

namespace {

constexpr int kDeviceMs = 5000;

using pageinput::SendMouse;
using Writes = std::map<std::pair<int, int>, int>;

// The first handle of the diagram inside its plot, with room to be dragged towards the middle.
bool FindHandle(const widgets::CDiagram& diagram, QPoint& at)
{
    const QRect inner = diagram.PlotRect().adjusted(12, 12, -12, -12);
    for (int g = 0; g < diagram.GraphCount(); ++g) {
        const auto& graph = diagram.GraphAt(g);
        if (!graph.pickable || !graph.show)
            continue;
        for (const auto& handle : graph.values)
            if (!(handle.flags & widgets::VF_FIXED) && diagram.ValueToPoint(handle, at, false) == 0
                && inner.contains(at))
                return true;
    }
    return false;
}

class DiagramWritesWindowTest : public SimWindowTest {
protected:
    void SetUp() override
    {
        SimWindowTest::SetUp();
        OpenWithDevices({{"127.0.43.1", 120}});
        window_->resize(1280, 1000);
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        devid_ = AddFound(0, "NV-P44", 7100);
        handler_ = window_->Devices().FindDeviceHandler(devid_);
        ASSERT_TRUE(QTest::qWaitFor([this] { return (handler_->GetStatus() & device::StatusConnected) != 0; }, kDeviceMs));
        window_->Devices().GUI_SelectDevice(devid_, false);
        page_ = window_->GetDeviceViews().DevicePage(devid_);
        ASSERT_NE(page_, nullptr);
        // Something else on the page that takes the focus from a diagram.
        elsewhere_ = page_->findChild<QLineEdit*>();
        ASSERT_NE(elsewhere_, nullptr);
    }

    // What the user's actions wrote to the device: they have all reached it once a marker sent
    // after them is answered.
    Writes Written()
    {
        EXPECT_EQ(handler_->Wait(kDeviceMs), 1);
        sim::SimDevice& device = simulator_->Device(0);
        Writes writes = pageinput::WriteCounts(device);
        device.ClearReceived();
        return writes;
    }

    void FocusElsewhere()
    {
        elsewhere_->setFocus(Qt::MouseFocusReason);
        QCoreApplication::processEvents();
    }

    template <typename K>
    widgets::CDiagram* DiagramOf()
    {
        std::vector<K*> objects;
        page_->CollectObjects(objects);
        return objects.empty() ? nullptr : objects.front();
    }

    int devid_ = 0;
    device::CDeviceHandler* handler_ = nullptr;
    guiobj::CFactory* page_ = nullptr;
    QWidget* elsewhere_ = nullptr;
};

TEST_F(DiagramWritesWindowTest, OnlyADragWritesAndItWritesWhatItChangedOnce)
{
    const std::pair<const char*, widgets::CDiagram*> diagrams[] = {
        {"equaliser", DiagramOf<guiobj::CIIRDiagramObj>()},
        {"crossover", DiagramOf<guiobj::CXOVDiagramObj>()},
        {"limiter", DiagramOf<guiobj::CLimExpDiagramObj>()},
        {"FIR response", DiagramOf<guiobj::CFIRDiagramObj>()},
    };
    for (const auto& [name, diagram] : diagrams) {
        SCOPED_TRACE(name);
        ASSERT_NE(diagram, nullptr);
        pageinput::ShowTabOf(*diagram);
        QPoint handle;
        ASSERT_TRUE(FindHandle(*diagram, handle));
        const QPoint towards = diagram->PlotRect().center() - handle;
        const QPoint moved = handle + QPoint(towards.x() / 4, towards.y() / 4 + 3);
        Written();

        // A click on the handle, without moving it, and the focus going elsewhere.
        SendMouse(*diagram, QEvent::MouseButtonPress, handle, Qt::LeftButton);
        SendMouse(*diagram, QEvent::MouseButtonRelease, handle, Qt::NoButton);
        FocusElsewhere();
        EXPECT_EQ(Written(), Writes{}) << "a click writes nothing";

        // A drag: what it changed, once each; then a click elsewhere adds nothing.
        SendMouse(*diagram, QEvent::MouseButtonPress, handle, Qt::LeftButton);
        SendMouse(*diagram, QEvent::MouseMove, (handle + moved) / 2, Qt::LeftButton);
        SendMouse(*diagram, QEvent::MouseMove, moved, Qt::LeftButton);
        SendMouse(*diagram, QEvent::MouseButtonRelease, moved, Qt::NoButton);
        const Writes dragged = Written();
        EXPECT_FALSE(dragged.empty()) << "the drag reaches the device";
        for (const auto& [key, count] : dragged)
            EXPECT_EQ(count, 1) << "(" << key.first << "," << key.second << ")";
        FocusElsewhere();
        EXPECT_EQ(Written(), Writes{}) << "leaving after the drag writes nothing";

        // The focus leaving during a drag ends it: its change once, nothing at the release.
        SendMouse(*diagram, QEvent::MouseButtonPress, moved, Qt::LeftButton);
        SendMouse(*diagram, QEvent::MouseMove, handle, Qt::LeftButton);
        FocusElsewhere();
        SendMouse(*diagram, QEvent::MouseButtonRelease, handle, Qt::NoButton);
        const Writes left = Written();
        EXPECT_FALSE(left.empty()) << "the drag the focus ended reaches the device";
        for (const auto& [key, count] : left)
            EXPECT_EQ(count, 1) << "(" << key.first << "," << key.second << ")";
    }
}

} // namespace

} // namespace diagram_writes_window
