/*
 * Shows the network devices that answer discovery and lets the user change their addresses.
 * Execute starts a sweep and, given a discovery service, a UDP receiver; the records of both are
 * posted to the GUI thread, merged into devices_ and shown by one pending RefreshTable. Collection
 * goes on while the window is hidden: OpenView and CloseView only switch the drawing and the
 * device notifications. The checked adapters supply the sweep's targets and decide which rows
 * stay. Address changes are left to IpChanges, which reaches back into the view through the
 * functions set in BuildIpChanges. EarlyClose stops the address change first, then the receiver,
 * then the sweep.
 */
#include "tools/UDPDeviceListC.h"

#include "base/Log.h"
#include "comm/UDPThreadClass.h"
#include "model/StringHelpers.h"
#include "netscan/ConnectorTable.h"
#include "netscan/DiscoveryChangeSender.h"
#include "netscan/DiscoverySweep.h"
#include "netscan/IpValidity.h"
#include "netscan/LoopbackAdapters.h"
#include "netscan/NetscanConstants.h"
#include "platform/TickCount.h"
#include "tools/AdapterGrid.h"
#include "tools/ToolText.h"
#include "widgets/ColumnWidths.h"
#include "widgets/FlowLayout.h"
#include "widgets/LayoutSize.h"

#include <QCheckBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cstdio>
#include <random>

namespace tools {

namespace {

// The order is that of the header titles in BuildLayout, and ColNumber to ColTimeout also index
// the texts array in RenderDeviceRow, so a new column has to go in at the same place in each.
// DeviceColumns stands last and thereby equals the number of columns, 17.
enum DeviceColumn {
    ColNumber, ColIp, ColValidity, ColName, ColDevice, ColMac, ColPort, ColTime, ColMaxTime, ColMinTime,
    ColTimeout, ColSelect, ColSignal, ColRecv, ColIpStatus, ColModule, ColSlaveId, DeviceColumns
};

constexpr int kViewWidth = 936;
constexpr int kViewHeight = 560;
// Name of the dynamic property in which a row's notify button carries the MAC it acts on.
constexpr const char* kMacProperty = "mac";

// The view's log lines start with the tick count in seconds.
std::string Stamp()
{
    char text[32];
    // A tick count of 12345 gives "[12.345] ".
    std::snprintf(text, sizeof text, "[%.3f] ", static_cast<double>(platform::TickCount()) / 1000.0);
    return text;
}

QTableWidgetItem* Item(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    // The grids show data held elsewhere, so their cells take no typed text.
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

QTableWidgetItem* Item(const std::string& text) { return Item(QString::fromStdString(text)); }

// Group changes and the double click are offered for this maker only in manufacturer mode.
constexpr int kGroupChangesRestrictedMaker = 29;

QColor ValidityColour(const netscan::DeviceRow& device, const QColor& rowBackground)
{
    if (device.validity == netscan::kValidAddress)
        return QColor(0, 128, 0);
    if (device.validity == netscan::kInvalidAddress)
        return QColor(128, 0, 0);
    // With neither verdict the cell blends into its row instead of signalling green or red.
    return rowBackground;
}

int RandomValue()
{
    // Each thread seeds a generator of its own, so calls need no lock. The mask below keeps the
    // sign bit clear, so the result is not negative.
    static thread_local std::minstd_rand generator{std::random_device{}()};
    return static_cast<int>(generator() & 0x7FFFFFFF);
}

} // namespace

UDPDeviceListC::UDPDeviceListC(NetworkViewServices services, QWidget* parent)
    : QDialog(parent), services_(std::move(services)), devices_(RandomValue)
{
    BuildLayout();
    BuildIpChanges();
    SV_LOG(base::LogDebug, Stamp(), "UDPDeviceListC::UDPDeviceListC");
}

UDPDeviceListC::~UDPDeviceListC()
{
    // With noWait false the sweep is stopped with waiting, because its feeds call into this
    // object.
    EarlyClose(false);
    SV_LOG(base::LogDebug, Stamp(), "UDPDeviceListC::~UDPDeviceList: SUCESSFULLY CLOSED");
}

void UDPDeviceListC::BuildLayout()
{
    Kept(this, "Network View");
    widgets::SetLayoutSize(*this, QSize(kViewWidth, kViewHeight));
    setSizeGripEnabled(true);

    deviceGrid_ = new QTableWidget(0, DeviceColumns, this);
    deviceGrid_->setObjectName("networkdevices");
    widgets::KeepTranslatedHeaders(*deviceGrid_,
                                   {"#", "IP", "IP Validity", "Name", "Device", "Mac", "Port", "Time", "Max Time",
                                    "Min Time", "Timeout", "Select", "Signal", "Recv", "IP Change Status", "Module",
                                    "SlaveID"},
                                   ToolWords());
    deviceGrid_->verticalHeader()->hide();
    const int widths[][2] = {{ColNumber, 30}, {ColIp, 100}, {ColValidity, 70}, {ColName, 120}, {ColTime, 70},
                             {ColMaxTime, 70}, {ColMinTime, 70}, {ColSelect, 50}, {ColSignal, 60}, {ColRecv, 50},
                             {ColIpStatus, 130}, {ColModule, 58}, {ColSlaveId, 58}};
    for (const auto& [column, width] : widths)
        deviceGrid_->setColumnWidth(column, width);
    widgets::FitWithFont(*deviceGrid_, [this] { widgets::FitHeadersToFont(*deviceGrid_); });
    connect(deviceGrid_, &QTableWidget::cellChanged, this, &UDPDeviceListC::OnDeviceCellChanged);
    connect(deviceGrid_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { BeginSingleIpChange(row); });

    adapterGrid_ = new QTableWidget(0, AdapterColumns, this);
    adapterGrid_->setObjectName("connectors");
    SetUpAdapterGrid(*adapterGrid_, "Scan Range");
    // The loop indexes this array by column, so it needs one width for each adapter column. The
    // entry at AdIndex is not applied here but keeps the others in place.
    const int adapterWidths[] = {50, 100, 100, 100, 150, 40, 45, 45, 40, 150, 60};
    for (int column = 0; column < AdapterColumns; ++column)
        if (column != AdIndex)
            adapterGrid_->setColumnWidth(column, adapterWidths[column]);

    auto* adapters = Kept(new QGroupBox(this), "Network Adaptors");
    auto* adapterLayout = new QVBoxLayout(adapters);
    adapterLayout->addWidget(adapterGrid_);

    auto* layout = new QVBoxLayout(this);
    // Of the height to spare, the device grid takes three parts and the adapter box one; the
    // button bar has no stretch.
    layout->addWidget(deviceGrid_, 3);
    layout->addWidget(BuildButtonBar());
    layout->addWidget(adapters, 1);
}

QWidget* UDPDeviceListC::BuildButtonBar()
{
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);

    auto* select = Kept(new QGroupBox(bar), "Select Device");
    // Its controls take a second row where the window's width does not hold their texts.
    auto* selectLayout = new widgets::FlowLayout(select);
    auto* none = Kept(new QPushButton(select), "None");
    none->setObjectName("none");
    auto* all = Kept(new QPushButton(select), "All");
    all->setObjectName("all");
    includeNonNva_ = Kept(new QCheckBox(select), "Include Non-NVA Devices");
    includeNonNva_->setObjectName("includeNonNVA");
    // Set before toggled is connected, so this neither calls SetIncludeOther nor draws the table.
    includeNonNva_->setChecked(true);
    selectLayout->addWidget(none);
    selectLayout->addWidget(all);
    selectLayout->addWidget(includeNonNva_);
    // The selection lives in devices_, and the check boxes only follow it, so a drawing has to
    // come after the change.
    connect(none, &QPushButton::clicked, this, [this] { devices_.SelectAll(false); RenderDeviceTable(); });
    connect(all, &QPushButton::clicked, this, [this] { devices_.SelectAll(true); RenderDeviceTable(); });
    connect(includeNonNva_, &QCheckBox::toggled, this, [this](bool on) {
        devices_.SetIncludeOther(on);
        RenderDeviceTable();
    });

    auto* group = Kept(new QGroupBox(bar), "Group IP Change");
    auto* groupLayout = new QHBoxLayout(group);
    autoButton_ = Kept(new QPushButton(group), "Auto ");
    autoButton_->setObjectName("autoIP");
    widgets::KeepTranslatedTip(*autoButton_, "Click to change Invalid IP automatically", ToolWords());
    expertButton_ = Kept(new QPushButton(group), "Expert ");
    expertButton_->setObjectName("expertIP");
    groupLayout->addWidget(autoButton_);
    groupLayout->addWidget(expertButton_);
    connect(autoButton_, &QPushButton::clicked, this, &UDPDeviceListC::OnAutoButton);
    connect(expertButton_, &QPushButton::clicked, this, &UDPDeviceListC::OnExpertButton);

    auto* closeBox = Kept(new QGroupBox(bar), "Close Window");
    auto* closeLayout = new QHBoxLayout(closeBox);
    auto* close = Kept(new QPushButton(closeBox), "Close");
    close->setObjectName("close");
    closeLayout->addWidget(close);
    // Close goes through CloseView, which hides the window and leaves the sweep and the receiver
    // running.
    connect(close, &QPushButton::clicked, this, &UDPDeviceListC::CloseView);

    row->addWidget(select);
    row->addWidget(group);
    row->addStretch(1);
    row->addWidget(closeBox);
    return bar;
}

void UDPDeviceListC::BuildIpChanges()
{
    IpChangeServices changes{devices_, adapters_, services_.sleeper};
    // Passed as functions, the adapter list and the permission are read when IpChanges asks for
    // them, so a later change of mode or adapters counts.
    changes.adapterLines = [this] { return ReadAdapterList(); };
    changes.changesAllowed = [this] { return ChangesAllowed(); };
    changes.isManufacturerDebugMode = services_.isManufacturerDebugMode;
    changes.loopbackOnly = services_.loopbackOnly;
    changes.progress = services_.progress;
    changes.refresh = [this] { RefreshTable(); };
    // Disabling the dialog disables its child widgets too, so neither mouse nor keys reach the
    // tables or buttons meanwhile.
    changes.blockInput = [this](bool blocked) { setEnabled(!blocked); };
    changes.prompts = services_.prompts;
    changes.timings = services_.ipChangeTimings;
    changes.deviceMoved = services_.deviceMoved;
    ipChanges_ = std::make_unique<IpChanges>(std::move(changes), this);
    // A sender from the services takes precedence. Without one, IpChanges gets its sender only
    // when StartUdpMember has made the receiver.
    if (services_.changeSender)
        ipChanges_->SetSender(services_.changeSender);
}

// Under the loopback switch nothing may leave loopback: the adaptor offered is the loopback
// interface where the devices answered, and the PC's other adaptors are not offered.
std::vector<std::string> UDPDeviceListC::ReadAdapterList() const
{
    if (services_.loopbackOnly)
        return netscan::LoopbackAdapterLines(services_.addresses, devices_.Rows());
    return netscan::GetConnectorList(services_.addresses);
}

bool UDPDeviceListC::ChangesAllowed() const
{
    // An unset isManufacturerMode counts as not being in that mode, so the restricted maker is
    // refused then. For other manufacturer ids the mode is not asked at all.
    return services_.manufacturerId != kGroupChangesRestrictedMaker
           || (services_.isManufacturerMode && services_.isManufacturerMode());
}

// The grid's row number is passed on unchanged: RenderDeviceTable draws device i in row i, hidden
// devices included.
void UDPDeviceListC::BeginSingleIpChange(int row) { ipChanges_->BeginSingleIpChange(row); }

void UDPDeviceListC::OnAutoButton() { ipChanges_->OnAutoButton(); }

void UDPDeviceListC::OnExpertButton() { ipChanges_->OnExpertButton(); }

void UDPDeviceListC::Execute(int port1, int port2)
{
    port1_ = port1;
    port2_ = port2;
    SV_LOG(base::LogDebug, Stamp(), "UDPDeviceListC::InitializeUDPDeviceListScan");
    devices_.Clear();
    // The adapters have to be filled before the sweep starts, since its targets come from the
    // selected ones.
    FillAdapterTable();
    netscan::SweepFeeds feeds;
    // The sweep gets a function instead of a finished list, so it can pick up adapters checked or
    // ranges edited after the start.
    feeds.targets = [this] { return adapters_.SelectedSweeps(); };
    feeds.results = [this](std::vector<netscan::NetDeviceRecord> records) {
        PostToGui([this, records = std::move(records)] {
            // The prefixes are read when this event runs, not when the sweep reported, so an
            // adapter unchecked in between already counts.
            devices_.AddScanResults(records, adapters_.SelectedPrefixes());
            ScheduleRefresh();
        });
    };
    feeds.age = [this] {
        PostToGui([this] {
            devices_.AgeRows();
            ScheduleRefresh(); // the Timeout column counts down in every pass
        });
    };
    sweep_ = std::make_unique<netscan::DiscoverySweep>(
        services_.probes, services_.sleeper, std::move(feeds),
        netscan::SweepConfig{services_.sweepThreads, services_.loopbackOnly});
    sweep_->Start();
    SV_LOG(base::LogDebug, Stamp(), "UDPDeviceListC::InitializeUDPDeviceListScan: Done");
    StartUdpMember();
}

void UDPDeviceListC::StartUdpMember()
{
    // Without a discovery service the view relies on the sweep alone. A receiver that exists
    // already is kept, so calling this twice does not open a second one.
    if (!services_.discovery || udp_)
        return;
    udp_ = std::make_unique<comm::UDPThreadClass>(*services_.discovery);
    udp_->SetPorts(port1_, port2_);
    udp_->SetLoopbackOnly(services_.loopbackOnly);
    // The sender is built on the receiver and must not outlive it; EarlyClose destroys the two in
    // that order.
    udpSender_ = std::make_unique<netscan::DiscoveryChangeSender>(*udp_);
    if (!services_.changeSender)
        ipChanges_->SetSender(udpSender_.get());
    udp_->SetWhenDevice([this](comm::PingListEntry entry) { OnUdpDevice(entry); });
    // A device's notification only tells the user to turn its encoder; the row's picture says so.
    udp_->SetWhenNotifyMac([](std::string) {});
}

void UDPDeviceListC::EarlyClose(bool noWait)
{
    // An IP change under way ends before the reader it sends through goes.
    ipChanges_->Stop();
    if (udp_) {
        // IpChanges has to let go of the raw pointer before the view's own sender is destroyed
        // below. A sender from the services was never replaced and stays set.
        if (!services_.changeSender)
            ipChanges_->SetSender(nullptr);
        udpSender_.reset();
        // Waits for a reply being handed over; the receive thread reaches this view no more.
        udp_->SetWhenDevice({});
        udp_.reset();
    }
    if (!sweep_)
        return;
    SV_LOG(base::LogDebug, Stamp(), "UDPDeviceListC::EarlyClose");
    // sweep_ is not reset, so after EarlyClose(true) the destructor still reaches the sweep and
    // stops it once more, this time with waiting.
    sweep_->Stop(!noWait);
    SV_LOG(base::LogDebug, Stamp(), "UDPDeviceListC::EarlyClose 1 ThreadDone=", sweep_->IsDone() ? 1 : 0);
}

void UDPDeviceListC::PostToGui(std::function<void()> function)
{
    // Queued even when called on the GUI thread, so the function does not run inside its caller.
    // The view is the event's context: events still waiting when it is destroyed are dropped,
    // which is why the posted functions may capture this.
    QMetaObject::invokeMethod(this, std::move(function), Qt::QueuedConnection);
}

void UDPDeviceListC::OnUdpDevice(const comm::PingListEntry& entry)
{
    // Runs on the receive thread. IpChanges hears of the reply at once, the table only through the
    // GUI queue, so the rows may lag behind what IpChanges knows.
    ipChanges_->OnReply(entry.mac, entry.ip);
    AddOrUpdateDevice(netscan::MakerRecord(entry));
}

void UDPDeviceListC::AddOrUpdateDevice(const netscan::NetDeviceRecord& record)
{
    // The record is captured by value, as the caller's reference may be gone when the posted
    // function runs.
    PostToGui([this, record] {
        if (devices_.AddOrUpdateDevice(record))
            ScheduleRefresh();
    });
}

void UDPDeviceListC::ScheduleRefresh()
{
    // Replies arrive in bursts (every device answers each broadcast): the table is refreshed and
    // drawn once for all records that arrived before the GUI thread gets to it.
    if (refreshPending_)
        return;
    // If ten records are handled before the posted refresh runs, the first sets the flag and the
    // other nine return, so the table is drawn once. The flag has no lock; call this on the GUI
    // thread.
    refreshPending_ = true;
    PostToGui([this] { RefreshTable(); });
}

void UDPDeviceListC::RefreshTable()
{
    // Cleared before the work, so that a ScheduleRefresh from here on queues a refresh of its own.
    refreshPending_ = false;
    // The loopback adaptors follow the subnets in which devices answer.
    if (services_.loopbackOnly && ReadAdapterList() != adapterLines_)
        FillAdapterTable();
    devices_.RefreshTable();
    // Comes after the adapters were brought up to date, since they decide validity, and before the
    // drawing that shows it.
    CheckAddresses();
    // The closed view keeps its rows and draws them when it opens: laying out a table nobody
    // sees after every burst of replies is work for nothing.
    if (open_)
        RenderDeviceTable();
}

void UDPDeviceListC::CheckAddresses()
{
    invalidCount_ = netscan::CheckAddresses(devices_, adapters_, services_.loopbackOnly);
    if (open_)
        ShowAutoButtonLook(); // the closed view's button keeps its last look
}

void UDPDeviceListC::ShowAutoButtonLook()
{
    if (invalidCount_ > 0)
        MarkAutoButton();
    else
        UnmarkAutoButton();
}

void UDPDeviceListC::MarkAutoButton()
{
    autoButton_->setProperty("marked", true);
    // The enabled state in the selector leaves a disabled button without the warning colour.
    autoButton_->setStyleSheet(QStringLiteral("QPushButton:enabled { color: rgb(128, 0, 0); font-weight: bold; }"));
}

// The style's own look: its text colour is the one legible on its buttons.
void UDPDeviceListC::UnmarkAutoButton()
{
    autoButton_->setProperty("marked", false);
    autoButton_->setStyleSheet(QString());
}

void UDPDeviceListC::OpenView()
{
    // Also applied at each opening because the version and the permission for changes are asked
    // anew and may differ from the last time.
    ConfigureColumns();
    const bool groupChanges = ChangesAllowed();
    autoButton_->setVisible(groupChanges);
    expertButton_->setVisible(groupChanges);
    // When a closed view opens, open_ is still false here, so this only recounts the invalid
    // addresses; the button gets its look after show().
    CheckAddresses();
    open_ = true;
    RenderDeviceTable();
    // Device notifications are wanted only while the window is open; CloseView switches them off
    // again.
    if (udp_)
        udp_->SetNotifyEnabled(true);
    // Qt hides a window whose flags are changed, so this has to come before show().
    setWindowFlag(Qt::WindowCloseButtonHint, false);
    show();
    raise();
    // Marked once shown: the button's look takes the font the window has by then, which a
    // window first shown after a new screen scale takes only as it shows.
    ShowAutoButtonLook();
}

void UDPDeviceListC::CloseView()
{
    open_ = false;
    if (udp_)
        udp_->SetNotifyEnabled(false);
    hide();
}

void UDPDeviceListC::ConfigureColumns()
{
    // An unset isLiteVersion counts as the full version.
    const bool lite = services_.isLiteVersion && services_.isLiteVersion();
    const int widths[][2] = {{ColValidity, 60}, {ColDevice, 60}, {ColMac, 100}, {ColPort, 50}, {ColTime, 70},
                             {ColMaxTime, 30}, {ColMinTime, 30}, {ColTimeout, 30}, {ColModule, 58},
                             {ColSlaveId, 58}};
    for (const auto& [column, width] : widths)
        deviceGrid_->setColumnWidth(column, width);
    // Hidden in both versions, yet RenderDeviceRow still fills them, so column numbers need no
    // mapping.
    for (int column : {ColPort, ColTime, ColMaxTime, ColMinTime, ColSlaveId})
        deviceGrid_->setColumnHidden(column, true);
    // Passing the flag itself also shows these columns again when the version is no longer lite.
    for (int column : {ColMac, ColTimeout, ColModule})
        deviceGrid_->setColumnHidden(column, lite);
    deviceGrid_->setColumnHidden(ColValidity, false);
    deviceGrid_->setColumnHidden(ColDevice, false);
    // The widths above are for a small font: no title, address, MAC or number is cut.
    widgets::FitColumnsToContents(*deviceGrid_);

    const int adapterWidths[] = {40, 40, 100, 100, 150, 40, 45, 45, 40, 150, 60};
    for (int column = 0; column < AdapterColumns; ++column) {
        adapterGrid_->setColumnWidth(column, adapterWidths[column]);
        // In the lite version these four columns remain. In the full version the condition below
        // is false for each column, so all are shown.
        const bool kept = column == AdAddress || column == AdMask || column == AdType || column == AdSelect;
        adapterGrid_->setColumnHidden(column, lite && !kept);
    }
    // The widths above are for a small font: no address, octet or range is cut.
    widgets::FitColumnsToContents(*adapterGrid_);
}

void UDPDeviceListC::NotifyDevice(const std::string& mac)
{
    const int row = devices_.FindRowByMac(mac);
    // The device may have left the table since its button was drawn.
    if (row < 0)
        return;
    const netscan::DeviceRow device = devices_.Rows()[static_cast<std::size_t>(row)];
    std::vector<int> parts;
    // The parsed parts are not used: parsing only tests that the row holds an IPv4 address. The
    // notification itself goes out by MAC and port.
    if (services_.sendNotify && model::ParseIPv4(device.ip, parts))
        services_.sendNotify(device.mac, device.port);
}

void UDPDeviceListC::RenderDeviceTable()
{
    const std::vector<netscan::DeviceRow> rows = devices_.Rows();
    // Writing items emits cellChanged. The flag makes OnDeviceCellChanged ignore these signals,
    // which would otherwise feed the drawing back into devices_ as if the user had clicked.
    rendering_ = true;
    deviceGrid_->setUpdatesEnabled(false);
    // When there are fewer rows than before, Qt deletes the items and notify buttons of the
    // surplus ones; the rest are rewritten in place.
    deviceGrid_->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t i = 0; i < rows.size(); ++i)
        RenderDeviceRow(static_cast<int>(i), rows[i]);
    // New rows may bring longer names and numbers: their columns widen, none narrows.
    widgets::FitColumnsToContents(*deviceGrid_);
    deviceGrid_->setUpdatesEnabled(true);
    rendering_ = false;
}

void UDPDeviceListC::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    // The screen scale changed the font or the language the words: the open view's columns grow
    // with their texts.
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange) && open_) {
        // A closed view is left out because OpenView fits the columns itself.
        widgets::FitColumnsToContents(*deviceGrid_);
        widgets::FitColumnsToContents(*adapterGrid_);
    }
    // The cells the rows compose (validity, IP change status, tips) in the language chosen.
    if (event->type() == QEvent::LanguageChange && open_)
        RenderDeviceTable();
}

// The cell's item, made when the cell has none; items are kept from one drawing to the next
// and only changed values are written.
QTableWidgetItem& UDPDeviceListC::Cell(int row, int column)
{
    QTableWidgetItem* item = deviceGrid_->item(row, column);
    if (!item) {
        item = Item(QString());
        // The table owns the item from here on, so the returned reference is good only while the
        // cell keeps that item.
        deviceGrid_->setItem(row, column, item);
    }
    return *item;
}

void UDPDeviceListC::SetCellText(int row, int column, const QString& text, const QColor& background)
{
    QTableWidgetItem& item = Cell(row, column);
    if (item.text() != text)
        item.setText(text);
    // A new item has no brush, and Qt reports its colour as black. Without the style test, a black
    // background would seem to be set already and would never be painted.
    if (item.background().color() != background || item.background().style() == Qt::NoBrush) {
        item.setBackground(background);
        // White on the row colours; the plain columns keep the view's own text colour.
        const bool plain = background == deviceGrid_->palette().color(QPalette::Active, QPalette::Base);
        item.setForeground(plain ? QBrush() : QBrush(Qt::white));
    }
}

void UDPDeviceListC::RenderDeviceRow(int row, const netscan::DeviceRow& device)
{
    // The eleven entries stand in the order ColNumber to ColTimeout. The empty one only holds the
    // place of ColValidity, which is written separately because it has a colour of its own.
    const QString texts[] = {QString::number(device.number), QString::fromStdString(device.ip), QString(), // validity below
                             QString::fromStdString(device.name), QString::fromStdString(device.device),
                             QString::fromStdString(device.mac), QString::number(device.port),
                             QString::number(device.time), QString::number(device.maxTime),
                             QString::number(device.minTime), QString::number(device.timeout)};
    const QColor background(device.background.r, device.background.g, device.background.b);
    for (int column = 0; column < static_cast<int>(std::size(texts)); ++column)
        if (column != ColValidity)
            SetCellText(row, column, texts[column], background);
    // A hidden device keeps its grid row, so that row numbers and device indexes stay the same.
    if (deviceGrid_->isRowHidden(row) != device.hidden)
        deviceGrid_->setRowHidden(row, device.hidden);
    const QColor plain = deviceGrid_->palette().color(QPalette::Active, QPalette::Base);
    SetCellText(row, ColValidity, device.validity.empty() ? QString() : Tr(device.validity), ValidityColour(device, background));
    // The last IP change's outcome, else a note about the device at this address.
    const auto note = notes_.find(device.ip);
    // The change status is a translation key and is looked up at each drawing; a note is shown in
    // the words it was given.
    const QString status = !device.changeStatus.empty() ? Tr(device.changeStatus)
                           : note == notes_.end()       ? QString()
                                                        : note->second;
    SetCellText(row, ColIpStatus, status, plain);
    SetCellText(row, ColModule, QString::fromStdString(device.module), plain);
    SetCellText(row, ColSlaveId, QString::number(device.IsMaker() ? device.slaveId : 0), plain);
    RenderMakerCells(row, device);
}

void UDPDeviceListC::SetDeviceNote(const std::string& ip, const std::string& note)
{
    // Notes are keyed by address, not by MAC: if a device moves to another address, the note stays
    // behind with the old one. An empty note removes the entry, so the status cell goes blank
    // unless it has a change status.
    if (note.empty())
        notes_.erase(ip);
    else
        notes_[ip] = QString::fromStdString(note);
    ScheduleRefresh();
}

QString UDPDeviceListC::DeviceNote(const std::string& ip) const
{
    const auto note = notes_.find(ip);
    return note == notes_.end() ? QString() : note->second;
}

void UDPDeviceListC::RenderMakerCells(int row, const netscan::DeviceRow& device)
{
    QTableWidgetItem& select = Cell(row, ColSelect);
    QTableWidgetItem& recv = Cell(row, ColRecv);
    if (!device.IsMaker()) {
        // Rows are reused, so this one may have shown a maker device before: its button, check
        // box, icon and tips have to be cleared.
        deviceGrid_->removeCellWidget(row, ColSignal);
        select.setFlags(Qt::NoItemFlags);
        // An empty variant takes the check box away; Qt::Unchecked would leave an empty box.
        select.setData(Qt::CheckStateRole, QVariant());
        select.setToolTip(QString());
        recv.setIcon(QIcon());
        recv.setToolTip(QString());
        return;
    }
    // Where selection is not enabled the box still shows its state but cannot be clicked.
    const Qt::ItemFlags flags = Qt::ItemIsUserCheckable | (device.selectEnabled ? Qt::ItemIsEnabled : Qt::NoItemFlags);
    if (select.flags() != flags)
        select.setFlags(flags);
    const Qt::CheckState state = device.selected ? Qt::Checked : Qt::Unchecked;
    // An item without a check state also reads as Unchecked. Without the null test, a new row with
    // an unselected device would match and never get its check box.
    if (select.data(Qt::CheckStateRole).isNull() || select.checkState() != state)
        select.setCheckState(state);
    // The tip doubles as the sign that these cells are set up: it differs when the row is new, was
    // cleared for another device or was drawn in another language, and then icon and tips are
    // written again.
    if (select.toolTip() != Tr("Select for Expert IP change")) {
        select.setToolTip(Tr("Select for Expert IP change"));
        recv.setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
        recv.setToolTip(Tr("Rotate Encoder on Device"));
    }

    auto* signal = qobject_cast<QPushButton*>(deviceGrid_->cellWidget(row, ColSignal));
    if (!signal) {
        signal = new QPushButton(style()->standardIcon(QStyle::SP_MessageBoxInformation), QString());
        widgets::KeepTranslatedTip(*signal, "Click to Notify on Device", ToolWords());
        // The MAC is read at the click and not captured, since the button stays with its row while
        // the device shown there can change.
        connect(signal, &QPushButton::clicked, this,
                [this, signal] { NotifyDevice(signal->property(kMacProperty).toString().toStdString()); });
        // The table takes ownership of the button and deletes it with its row or through
        // removeCellWidget.
        deviceGrid_->setCellWidget(row, ColSignal, signal);
    }
    // The button acts on the device of the row it stands in, also after rows above it went.
    signal->setProperty(kMacProperty, QString::fromStdString(device.mac));
}

void UDPDeviceListC::OnDeviceCellChanged(int row, int column)
{
    // Only the user's clicks on the check box count; changes made by RenderDeviceTable are
    // ignored.
    if (rendering_ || column != ColSelect)
        return;
    const QTableWidgetItem* item = deviceGrid_->item(row, column);
    devices_.SetSelected(row, item && item->checkState() == Qt::Checked);
}

void UDPDeviceListC::FillAdapterTable()
{
    // RefreshTable compares later lists with this copy and, under the loopback switch, refills the
    // table only when they differ.
    adapterLines_ = ReadAdapterList();
    adapters_.Fill(adapterLines_, netscan::AdapterTable::Kind::View);
    RenderAdapterTable();
}

void UDPDeviceListC::RenderAdapterTable()
{
    RenderAdapterGrid(*adapterGrid_, adapters_.Rows(),
                      {[this](int row, bool on) { OnAdapterSelected(row, on); },
                       [this](int row, int column, int value) { OnAdapterEditor(row, column, value); }});
}

void UDPDeviceListC::OnAdapterSelected(int row, bool selected)
{
    // The selection has to be stored first, because SelectedPrefixes below is derived from it.
    adapters_.SetSelected(static_cast<std::size_t>(row), selected);
    devices_.RemoveForeignRows(adapters_.SelectedPrefixes());
    // Checked adapters decide validity too.
    RefreshTable();
}

void UDPDeviceListC::OnAdapterEditor(int row, int column, int value)
{
    EditAdapterRange(adapters_, row, column, value);
    // Only the cell showing the range is replaced, not the whole grid; Qt deletes the old item as
    // the new one is set.
    adapterGrid_->setItem(row, AdScanRange, Item(adapters_.Rows()[static_cast<std::size_t>(row)].scanRange));
    // The new range text may be longer than the one before.
    widgets::FitColumnsToContents(*adapterGrid_);
}

} // namespace tools
