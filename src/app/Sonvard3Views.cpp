// The main window's device and group panes, the "Monitoring..." window, and the store of every
// device's parameters.

#include "app/Sonvard3.h"

#include "app/DeviceViews.h"
#include "app/Tr.h"
#include "base/Log.h"
#include "shell/DeviceSystem.h"
#include "widgets/ColumnList.h"
#include "widgets/LayoutSize.h"

#include <QDialog>
#include <QDockWidget>
#include <QEventLoop>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace app {

namespace {

constexpr int kDevicePane = 1;
constexpr int kGroupPane = 2;
constexpr QSize kMeterBridgeSize{772, 456};
constexpr int kMeterBridgeChosen = 9999;
constexpr int kAfterStoreMs = 100;
constexpr int kStatusMs = 5000;
constexpr int kStatusKeepsShowing = 0;
constexpr int kBlack = 0;
constexpr int kRed = 255;

} // namespace

void Sonvard3::ShowDevicePane(int id, int kind)
{
    const QWidget* content = kind == kDevicePane ? deviceTabs_ : kind == kGroupPane ? groupTabs_ : nullptr;
    if (!content)
        return;
    for (QDockWidget* pane : panes_)
        if (pane->isAncestorOf(content)) {
            pane->show();
            pane->raise();
        }
    if (devices_)
        devices_->GUI_SelectDevice(id, false);
}

void Sonvard3::initMonitoringList()
{
    CtrlColumnList::ColumnList& monitoring = deviceViews_->MonitoringList();
    monitoring.SetColumns(TileColumns);
    deviceViews_->SetMonitorTileSize(QSize(TileWidth, TileHeight));
    monitoring.Mode(CtrlColumnList::ColumnList::kRows);
}

void Sonvard3::ShowMeterBridge()
{
    if (!deviceViews_ || meterBridge_)
        return;
    QDialog window(this);
    window.setObjectName("MeterBridge");
    window.setWindowTitle(T("Monitoring..."));
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    CtrlColumnList::ColumnList& monitoring = deviceViews_->MonitoringList();
    layout->addWidget(&monitoring);
    monitoring.show();
    // Where the window system maximises no window it opens at its size zoomed as its tiles are:
    // as many tiles to a row as at "normal", as far as the screen holds them.
    const double zoom = widgets::LayoutZoom(window.font());
    window.resize((QSizeF(kMeterBridgeSize) * zoom).toSize().boundedTo(widgets::ClientRoom(window).size()));
    // The main window steps back for the bridge and comes back as it was, maximised or not.
    const bool wasMaximized = isMaximized();
    if (wasMaximized)
        showNormal();
    meterBridge_ = &window;
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    window.exec();
    // The list belongs to the device views: it leaves the window before the window goes.
    layout->removeWidget(&monitoring);
    monitoring.hide();
    monitoring.setParent(nullptr);
    if (wasMaximized)
        showMaximized();
}

void Sonvard3::SelectFromMeterBridge(int devid)
{
    if (!executor_.IsGuiThread()) {
        QMetaObject::invokeMethod(this, [this, devid] { SelectFromMeterBridge(devid); }, Qt::QueuedConnection);
        return;
    }
    if (devices_)
        devices_->GUI_SelectDevice(devid, true);
    if (meterBridge_)
        meterBridge_->done(kMeterBridgeChosen);
}

void Sonvard3::StoreAllDevices()
{
    if (!devices_)
        return;
    devices_->StoreDeviceParamCB([this](const shell::DeviceStoreReport& report) {
        QString text = T("Parameter stored on devices");
        int duration = kStatusMs;
        int colour = kBlack;
        if (!report.failed.empty()) {
            QStringList names;
            for (const std::string& name : report.failed)
                names << QString::fromStdString(name);
            text = T("Parameter not stored on devices: ") + names.join(", ");
            duration = kStatusKeepsShowing;
            colour = kRed;
            SV_LOG(base::LogWarning, "Sonvard3::StoreAllDevices: ERROR not stored on ", names.join(", ").toStdString());
        }
        QTimer::singleShot(kAfterStoreMs, this, [this, text, duration, colour] { SetStatusText(text, duration, colour); });
    });
}

bool Sonvard3::StoreDevicesOnClose(std::chrono::milliseconds bound)
{
    if (!devices_ || devices_->GetCount() == 0)
        return true;
    // The report may come after the wait has given up: it then finds the loop gone.
    auto loop = std::make_shared<QEventLoop>();
    auto report = std::make_shared<std::optional<shell::DeviceStoreReport>>();
    std::weak_ptr<QEventLoop> waiting = loop;
    devices_->StoreDeviceParamCB([report, waiting](const shell::DeviceStoreReport& done) {
        *report = done;
        if (auto running = waiting.lock())
            running->quit();
    });
    if (!report->has_value()) {
        QTimer::singleShot(bound, loop.get(), &QEventLoop::quit);
        loop->exec();
    }
    loop.reset();
    if (!report->has_value()) {
        SV_LOG(base::LogNone, "~Sonvard3: ERROR the devices did not store their parameters within ", bound.count(),
               " ms");
        return false;
    }
    const shell::DeviceStoreReport& done = **report;
    if (!done.failed.empty()) {
        std::string names;
        for (const std::string& name : done.failed)
            names += (names.empty() ? "" : ", ") + name;
        SV_LOG(base::LogNone, "~Sonvard3: ERROR parameters not stored on ", names);
        return false;
    }
    SV_LOG(base::LogNone, "~Sonvard3: Parameter stored on devices (", done.stored, ")");
    return true;
}

} // namespace app
