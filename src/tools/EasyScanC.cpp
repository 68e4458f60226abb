/*
 * Takes the user from a list of connectors to a scan and passes the scan's results on to device
 * creation. Prepare fills the grid and the log; a click on "Autoscan" reaches ConnectCB(false),
 * which starts run_ through QuickSCanCB or StartConnectorScan. The run reports back through
 * OnFound and OnCompleted, and after a pause ConnectCB(true) takes the results out of run_ and
 * closes the dialog. Both scan starts clear run_ first, so results of an earlier scan do not mix
 * with the new ones. udpDevices_ keeps the device list as ReportFastScan last read it.
 */
#include "tools/EasyScanC.h"

#include "base/Log.h"
#include "netscan/AddressPlans.h"
#include "netscan/ConnectorTable.h"
#include "tools/ConnectorGrid.h"
#include "widgets/LayoutSize.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

namespace tools {

namespace {
constexpr int kWidth = 556;
constexpr int kHeight = 484;
}

EasyScanC::EasyScanC(ScanDialogServices services, std::function<bool(const std::string&)> isForeignDevice,
                     QWidget* parent)
    : ScanDialogBase(parent), services_(std::move(services)), isForeignDevice_(std::move(isForeignDevice))
{
    // The prefix has to be in the config before the run is constructed from it.
    services_.config.logPrefix = "EasyScanC::ConnectDevice:";
    run_ = std::make_unique<netscan::ScanRun>(services_.scan, View(), services_.config);
    BuildLayout();
}

// The run is destroyed in the destructor's body, while the object is still an EasyScanC with its
// members and widgets alive. Left to the implicit member destruction, it would end after the
// overrides OnFound and OnCompleted have stopped being reachable.
EasyScanC::~EasyScanC() { run_.reset(); }

void EasyScanC::BuildLayout()
{
    Kept(this, "Scan Network");
    setSizeGripEnabled(true);
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);

    log_ = new QPlainTextEdit(this);
    log_->setObjectName("log");
    log_->setReadOnly(true);
    auto* devices = Kept(new QGroupBox(this), "Devices");
    (new QVBoxLayout(devices))->addWidget(log_);
    connectors_ = MakeConnectorGrid(this, true);
    auto* connectors = Kept(new QGroupBox(this), "Connectors");
    (new QVBoxLayout(connectors))->addWidget(connectors_);

    auto* progress = new QProgressBar(this);
    progress->setObjectName("progress");
    auto* controls = new QWidget(this);
    SetScanWidgets(controls, progress);
    auto* buttons = new QHBoxLayout(controls);
    fastscan_ = Kept(new QCheckBox(controls), "use only fastscan when possible");
    fastscan_->setObjectName("Fastscan");
    fastscan_->setChecked(true);
    autoscan_ = Kept(new QPushButton(controls), "Autoscan");
    autoscan_->setObjectName("AUTOSCAN");
    auto* cancel = Kept(new QPushButton(controls), "Cancel");
    cancel->setEnabled(false);
    auto* close = Kept(new QPushButton(controls), "Close");
    close->setObjectName("close");
    auto* ok = Kept(new QPushButton(controls), "ok");
    ok->setObjectName("ok");
    buttons->addWidget(fastscan_);
    buttons->addStretch(1);
    buttons->addWidget(autoscan_);
    buttons->addWidget(cancel);
    buttons->addWidget(close);
    buttons->addWidget(ok);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(devices, 2);
    layout->addWidget(connectors, 1);
    layout->addWidget(progress);
    layout->addWidget(controls);
    // At least its designed size; wider where the texts (in the user's language) need it.
    widgets::SetLayoutSize(*this, QSize(kWidth, kHeight));

    // The argument tells a click (false) from the connect that follows a finished scan (true, see
    // OnCompleted).
    connect(autoscan_, &QPushButton::clicked, this, [this] { ConnectCB(false); });
    connect(close, &QPushButton::clicked, this, &EasyScanC::CloseAndExit);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

void EasyScanC::Prepare()
{
    // 0 means that connectors were found, not that there are none; without connectors the fast
    // scan is not reported.
    if (DetectConnectors() == 0)
        ReportFastScan();
    // Log leaves the cursor at the end; moving it back makes the dialog open with its first lines
    // in view.
    log_->moveCursor(QTextCursor::Start);
}

void EasyScanC::Execute()
{
    Prepare();
    exec();
}

void EasyScanC::Log(const QString& text)
{
    // insertPlainText writes at the cursor, which the user may have placed anywhere in the text,
    // so it is moved to the end first. The second move keeps the new line in view.
    log_->moveCursor(QTextCursor::End);
    log_->insertPlainText(text + '\n');
    log_->moveCursor(QTextCursor::End);
}

QString EasyScanC::LogText() const { return log_->toPlainText(); }

// Refills the grid and sets "Autoscan" to match: enabled with at least one row, disabled with
// none. The result is a status, 0 or -1, and not the number of connectors.
int EasyScanC::DetectConnectors()
{
    netscan::GetAddressList(services_.addresses);
    FillConnectorGrid(*connectors_, netscan::GetConnectorList(services_.addresses));
    if (connectors_->rowCount() > 0) {
        Log(Tr("Detecting ") + QString::number(connectors_->rowCount()) + Tr(" ethernet connectors"));
        autoscan_->setEnabled(true);
        return 0;
    }
    Log(Tr("ERROR no ethernet connectors found, can't connect to devices"));
    Log(Tr("=> Please check cables and network settings"));
    autoscan_->setEnabled(false);
    return -1;
}

// Replaces udpDevices_ with the current list, logs its size and returns it. Without an
// acceptedPingList service the list is empty and the result is 0.
int EasyScanC::ReportFastScan()
{
    udpDevices_ = services_.acceptedPingList ? services_.acceptedPingList() : std::vector<comm::PingListEntry>{};
    const int count = static_cast<int>(udpDevices_.size());
    Log(Tr("Fastscan detects ") + QString::number(count) + Tr(" devices"));
    if (count == 0)
        Log(Tr("=> please check firewall settings"));
    return count;
}

void EasyScanC::ConnectCB(bool automatic)
{
    if (automatic) {
        WarnInvalidIps();
        Log(Tr("Connect to devices"));
        // The devices take over this run's own probe connections.
        auto shared = std::make_shared<netscan::ScanResults>(run_->TakeResults());
        // The results sit behind a shared pointer because a lambda's captured values are const
        // when it is called, and they could not be moved out otherwise. The lambda captures the
        // callback and the results but not this, so it does not depend on the dialog still
        // existing.
        if (services_.createDevices)
            PostToApplication([create = services_.createDevices, shared] { create(std::move(*shared)); });
        Log(Tr("done"));
        accept();
        return;
    }
    // Known devices win over the selected connectors while the box is checked. With 3 devices
    // listed and the box unchecked, or with none listed, the checked connectors are scanned
    // instead, and at least one must be checked.
    if (ReportFastScan() > 0 && fastscan_->isChecked()) {
        QuickSCanCB();
        return;
    }
    if (CheckedConnectors(*connectors_).empty())
        Log(Tr("please select a connector"));
    else
        StartConnectorScan();
}

void EasyScanC::QuickSCanCB()
{
    run_->Clear();
    ReportFastScan();
    // The list was read afresh just above and may be empty even if ConnectCB saw devices a moment
    // ago. No scan starts then, and the dialog stays open.
    if (udpDevices_.empty()) {
        SV_LOG(base::LogDebug, "EasyScanC::QuickSCanCB: NO UDP devices");
        return;
    }
    run_->StartScan(netscan::AddressesInAdapterSubnets(SenderAddresses(udpDevices_), services_.addresses,
                                                       services_.config.loopbackOnly));
}

void EasyScanC::StartConnectorScan()
{
    run_->Clear();
    // Without a callback no address counts as foreign.
    const auto foreign = [this](const std::string& address) {
        return isForeignDevice_ && isForeignDevice_(address);
    };
    run_->StartScan(netscan::ConnectorScanAddresses(CheckedConnectors(*connectors_), foreign));
}

void EasyScanC::WarnInvalidIps()
{
    // A missing service counts as 0 invalid addresses, so neither a log line nor a question
    // appears.
    const int invalid = services_.invalidAddressCount ? services_.invalidAddressCount() : 0;
    if (invalid <= 0)
        return;
    const QString text = QString::number(invalid) + Tr(" UDP Devices with Invalid IP. Go to Network View to Change the IP.");
    Log(text);
    if (services_.prompts.okCancel(this, Tr("Invalid IP"), text)) {
        reject();
        if (services_.openNetworkView)
            PostToApplication(services_.openNetworkView);
    }
}

void EasyScanC::CloseAndExit()
{
    // Nobody takes over the probe connections on this way out, unlike in ConnectCB(true), so they
    // are closed before the dialog ends.
    run_->CloseProbes();
    reject();
}

void EasyScanC::OnFound(const device::DeviceInfo& info, int foundCount)
{
    // The third device gives a line starting with "[3] ", followed by connection text, user name,
    // type, serial number and MAC, separated by single spaces.
    Log(QString("[%1] ").arg(foundCount) + QString::fromStdString(info.Con.Text + " " + info.UserName + " "
                                                                     + FoundTypeText(services_, info) + " " + std::to_string(info.Serial)
                                                                     + " " + MacText(info.Con.Mac)));
}

void EasyScanC::OnCompleted(int foundCount)
{
    Log(QString::number(foundCount) + Tr(" devices connected"));
    // The pause leaves the last log lines readable before the dialog closes itself. The timer is
    // bound to the dialog and lapses if the dialog is destroyed first.
    QTimer::singleShot(connectDelayMs_, this, [this] { ConnectCB(true); });
}

} // namespace tools
