/*
 * Builds and runs the modal dialog that scans an address range, or addresses derived from the
 * known UDP devices, and hands what it finds to device creation. Execute and Do both reset the
 * dialog through Prepare and then block in exec until it closes. The scan itself belongs to run_;
 * OnFound adds a row for a device and OnCompleted sets the two Add buttons, which take the results
 * out of the run and post them to createDevices. A row is tied to its device by an index kept in
 * its first cell. rangeChosen_ tells a proposed range from the user's own and decides whether
 * fromIp_ and toIp_ are updated.
 */
#include "tools/ScanDialog2C.h"

#include "base/Log.h"
#include "netscan/AddressPlans.h"
#include "netscan/ConnectorTable.h"
#include "tools/ConnectorGrid.h"
#include "widgets/ColumnWidths.h"
#include "widgets/LayoutSize.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <set>
#include <vector>

namespace tools {

namespace {

constexpr int kWidth = 724;
constexpr int kHeight = 600;
// The table is built with six columns; Prepare compares against this count, so the seventh column
// is added at most once and is not taken away again.
constexpr int kIdColumns = 7;
constexpr int kKennungHiddenLink = 22;

// An address field's text as the range takes it: blanks around an address are no part of it.
std::string FieldText(const QLineEdit& edit) { return edit.text().trimmed().toStdString(); }

// A text that is no address shows so in its field, in red.
void MarkField(QLineEdit& edit, bool refused)
{
    // Starts from the field's own palette so that nothing but the text colour changes. The normal
    // colour is read from the application's palette, not remembered, so marking a field twice and
    // then clearing it still gives the right colour.
    QPalette colours = edit.palette();
    colours.setColor(QPalette::Text, refused ? QColor(255, 0, 0) : QApplication::palette(&edit).color(QPalette::Text));
    edit.setPalette(colours);
}

QPushButton* Button(QWidget* parent, const char* id, const char* text, const char* tip = nullptr)
{
    auto* button = Kept(new QPushButton(parent), text);
    button->setObjectName(id);
    if (tip)
        widgets::KeepTranslatedTip(*button, tip, ToolWords());
    return button;
}

// The result columns' titles and their widths in layout units; "ID" only in manufacturer mode.
std::vector<std::string_view> ScanListTitles() { return {"#", "Connection", "Name", "Type", "Serial", "Mac", "ID"}; }
// Widths and titles are matched by position, so a new column needs an entry at the same place in
// both lists.
std::vector<int> ScanListWidths() { return {20, 120, 100, 100, 70, 95, 25}; }

} // namespace

ScanDialog2C::ScanDialog2C(ScanDialogServices services, QWidget* parent)
    : ScanDialogBase(parent), services_(std::move(services))
{
    // Set before the run is built, because the run receives this config in its constructor.
    services_.config.logPrefix = "ScanDialog2C::ConnectDevice:";
    run_ = std::make_unique<netscan::ScanRun>(services_.scan, View(), services_.config);
    BuildLayout();
    // Possible only after BuildLayout, which creates both buttons. There is nothing to add until a
    // scan has completed.
    addAll_->setEnabled(false);
    addSelected_->setEnabled(false);
}

// The run ends in the destructor's body, while the services and widgets it was given access to
// still exist; members and child widgets are destroyed after it.
ScanDialog2C::~ScanDialog2C() { run_.reset(); }

void ScanDialog2C::BuildLayout()
{
    Kept(this, "Scan Network");
    widgets::SetLayoutSize(*this, QSize(kWidth, kHeight));
    setSizeGripEnabled(true);

    auto* controls = Kept(new QGroupBox(this), "Scan System");
    auto* grid = new QGridLayout(controls);
    fromEdit_ = new QLineEdit(controls);
    fromEdit_->setObjectName("IP");
    widgets::KeepTranslatedTip(*fromEdit_, "Insert Start IP", ToolWords());
    toEdit_ = new QLineEdit(controls);
    toEdit_->setObjectName("IPTO");
    widgets::KeepTranslatedTip(*toEdit_, "Insert End IP", ToolWords());
    addressNote_ = new QLabel(controls);
    addressNote_->setObjectName("addressNote");
    addressNote_->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));
    addressNote_->setWordWrap(true);
    addressNote_->hide();
    // The connected check reads both fields and writes the note, so all three are created before
    // this loop. Qt emits textChanged for setText as well, so a range filled in by the program is
    // checked too, while editingFinished comes with Return or when the field loses the focus.
    for (QLineEdit* field : {fromEdit_, toEdit_}) {
        connect(field, &QLineEdit::textChanged, this, [this] { CheckAddressFields(false); });
        connect(field, &QLineEdit::editingFinished, this, [this] { CheckAddressFields(true); });
        // Only the user's own edits make the range a choice of the user's.
        connect(field, &QLineEdit::textEdited, this, [this] { rangeChosen_ = true; });
    }
    auto* copy = Button(controls, "copy", "Copy");
    auto* scan = Button(controls, "scan", "Start Scanning", "Click for normal scan within Range");
    auto* udpScan = Button(controls, "udpscan", "Auto Scan", "Click for UDP scan");
    networkView_ = Button(controls, "udp", "Network View");
    udpCount_ = new QLabel("0", controls);
    udpCount_->setObjectName("newupdevice");
    grid->addWidget(Kept(new QLabel(controls), "IP Range"), 0, 0);
    grid->addWidget(Kept(new QLabel(controls), "from IP"), 0, 1);
    grid->addWidget(fromEdit_, 0, 2);
    grid->addWidget(Kept(new QLabel(controls), "to IP"), 0, 3);
    grid->addWidget(toEdit_, 0, 4);
    grid->addWidget(copy, 0, 5);
    grid->addWidget(Kept(new QLabel(controls), "Scan"), 1, 0);
    grid->addWidget(scan, 1, 2);
    grid->addWidget(addressNote_, 1, 3, 1, 4);
    grid->addWidget(Kept(new QLabel(controls), "UDP Menu"), 2, 0);
    grid->addWidget(udpScan, 2, 2);
    grid->addWidget(networkView_, 2, 4);
    grid->addWidget(Kept(new QLabel(controls), "new udp devices"), 2, 5);
    grid->addWidget(udpCount_, 2, 6);
    grid->addWidget(Kept(new QLabel(controls), "Here you can scan for new devices.\nCurrently used devices were not "
                                               "affected.\nAt maximum 255 devices were scanned."),
                    3, 0, 1, 7);

    connectors_ = MakeConnectorGrid(this, false);
    // Six columns at first, without "ID"; Prepare adds that one in manufacturer mode.
    scanList_ = new QTableWidget(0, 6, this);
    scanList_->setObjectName("scanlist");
    widgets::KeepTranslatedHeaders(*scanList_, ScanListTitles(), ToolWords());
    scanList_->verticalHeader()->hide();
    scanList_->setSelectionBehavior(QAbstractItemView::SelectRows);
    scanList_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    scanList_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Each column is as wide as its cells: no address, name, type or MAC is cut or wraps.
    widgets::SetLayoutColumnWidths(*scanList_, ScanListWidths());

    auto* progress = new QProgressBar(this);
    progress->setObjectName("progress");
    SetScanWidgets(controls, progress);
    scannedCount_ = new QLabel("0", this);
    scannedCount_->setObjectName("scanneddev");
    addAll_ = Button(this, "addAllBt", "Add All");
    addSelected_ = Button(this, "addSelectedBt", "Add Selected");
    auto* close = Button(this, "close", "Close");

    auto* results = Kept(new QGroupBox(this), "Scan results");
    auto* resultLayout = new QGridLayout(results);
    resultLayout->addWidget(scanList_, 0, 0, 1, 5);
    resultLayout->addWidget(Kept(new QLabel(results), "Scanned devices"), 1, 0);
    resultLayout->addWidget(scannedCount_, 1, 1);
    resultLayout->addWidget(addAll_, 1, 2);
    resultLayout->addWidget(addSelected_, 1, 3);
    resultLayout->addWidget(close, 1, 4);
    auto* connectors = Kept(new QGroupBox(this), "Connectors");
    (new QVBoxLayout(connectors))->addWidget(connectors_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(controls);
    layout->addWidget(connectors, 1);
    layout->addWidget(Kept(new QLabel(this), "Scanned"));
    layout->addWidget(progress);
    layout->addWidget(results, 2);

    connect(copy, &QPushButton::clicked, this, &ScanDialog2C::CopyStartToEnd);
    connect(scan, &QPushButton::clicked, this, &ScanDialog2C::StartRangeScan);
    connect(udpScan, &QPushButton::clicked, this, &ScanDialog2C::QuickSCanCB);
    connect(networkView_, &QPushButton::clicked, this, &ScanDialog2C::OpenNetworkView);
    connect(addAll_, &QPushButton::clicked, this, &ScanDialog2C::AddAll);
    connect(addSelected_, &QPushButton::clicked, this, &ScanDialog2C::AddSelected);
    connect(close, &QPushButton::clicked, this, &ScanDialog2C::CloseAndExit);
    // Comes last because it fills the fields, which sets off the checks connected above. Qt does
    // not emit textEdited for setText, so this does not count as the user's choice.
    SetRange(fromIp_, toIp_);
}

// Changes the kept range and the shown one together. ShowRange alone changes the fields only,
// which is how a proposal can be displayed without replacing the kept range.
void ScanDialog2C::SetRange(const std::string& from, const std::string& to)
{
    fromIp_ = from;
    toIp_ = to;
    ShowRange(from, to);
}

void ScanDialog2C::ShowRange(const std::string& from, const std::string& to)
{
    fromEdit_->setText(QString::fromStdString(from));
    toEdit_->setText(QString::fromStdString(to));
}

void ScanDialog2C::Prepare(bool withIdColumn)
{
    // The callback is tested before it is called, since it may be unset. Titles and widths are
    // applied again because the added column has neither yet.
    if (withIdColumn && services_.isManufacturerMode && services_.isManufacturerMode()
        && scanList_->columnCount() < kIdColumns) {
        scanList_->setColumnCount(kIdColumns);
        widgets::KeepTranslatedHeaders(*scanList_, ScanListTitles(), ToolWords());
        widgets::SetLayoutColumnWidths(*scanList_, ScanListWidths());
    }
    // Must precede the proposal below, which is worked out from the list of UDP devices read here.
    RefreshUdpDevices();
    // What is proposed stays a proposal until the user changes it or scans it.
    rangeChosen_ = false;
    if (services_.proposeRange) {
        const netscan::ScanRange proposed = services_.proposeRange(udpDevices_);
        ShowRange(proposed.from, proposed.to);
    } else {
        ShowRange(fromIp_, toIp_);
    }
    FillConnectors();
    scanList_->setRowCount(0);
    scannedCount_->setText("0");
    if (withIdColumn) {
        addAll_->setEnabled(false);
        addSelected_->setEnabled(false);
    }
}

// exec returns however the dialog was closed, so a range the user chose is kept after Close as
// well as after adding devices.
void ScanDialog2C::Execute()
{
    Prepare(true);
    exec();
    StoreFields();
}

// Scans the given addresses without reading the range fields. The scan is started before exec,
// because exec does not return until the dialog has closed.
void ScanDialog2C::Do(const std::vector<std::string>& addresses)
{
    Prepare(false);
    run_->StartScan(addresses);
    exec();
    StoreFields();
    // Device creation took its own results; what is left here is closed, not dropped.
    run_->Clear();
    SV_LOG(base::LogInfo, "ScanDialog2C::Do: DONE");
}

// The range kept with the settings is the last one the user chose, as far as it was typed as
// addresses; a text that is no address is never kept (nor read as another address), nor is a
// proposal the user left as it was.
void ScanDialog2C::StoreFields()
{
    if (!rangeChosen_)
        return;
    // The two ends are judged separately: with a complete start and an unfinished end, fromIp_
    // takes the new start and toIp_ keeps its earlier value.
    if (netscan::ClassifyTypedAddress(FieldText(*fromEdit_)) == netscan::TypedAddress::Complete)
        fromIp_ = FieldText(*fromEdit_);
    if (netscan::ClassifyTypedAddress(FieldText(*toEdit_)) == netscan::TypedAddress::Complete)
        toIp_ = FieldText(*toEdit_);
}

// A field whose text cannot become an address says so at once; one that stops short of an
// address, once the user has left it.
void ScanDialog2C::CheckAddressFields(bool finished)
{
    // Both fields are checked on every call, whichever one changed, since they share one note. If
    // both are refused, both turn red but the note quotes the start field, which comes first in
    // the loop.
    QString note;
    for (QLineEdit* field : {fromEdit_, toEdit_}) {
        const netscan::TypedAddress kind = netscan::ClassifyTypedAddress(FieldText(*field));
        // An unfinished address is tolerated only while its field has the focus and finished is
        // false. A text such as "192.168." therefore stays unmarked during typing, yet is refused
        // when the program put it there and the focus is elsewhere.
        const bool refused = kind == netscan::TypedAddress::Wrong
                             || (kind == netscan::TypedAddress::Incomplete && (finished || !field->hasFocus()));
        MarkField(*field, refused);
        if (refused && note.isEmpty())
            note = Tr("%1 is not an IP address: four numbers from 0 to 255 with dots between them, such as "
                      "192.168.10.20.")
                       .arg(QStringLiteral("\u201C%1\u201D").arg(field->text()));
    }
    addressNote_->setText(note);
    addressNote_->setVisible(!note.isEmpty());
}

void ScanDialog2C::RefreshUdpDevices()
{
    // Without a callback the list is empty and the count shows 0; the explicitly typed empty
    // vector gives both branches a common type.
    udpDevices_ = services_.acceptedPingList ? services_.acceptedPingList() : std::vector<comm::PingListEntry>{};
    udpCount_->setText(QString::number(udpDevices_.size()));
}

void ScanDialog2C::FillConnectors()
{
    // The address list is handled first because the connector list is derived from it. QuickSCanCB
    // later uses the same services_.addresses to choose its addresses.
    netscan::GetAddressList(services_.addresses);
    FillConnectorGrid(*connectors_, netscan::GetConnectorList(services_.addresses));
}

void ScanDialog2C::StartRangeScan()
{
    // The range scanned is the user's choice, proposed or not.
    rangeChosen_ = true;
    // Runs before the range is judged, so a complete end is kept even when the other end makes the
    // scan fail below.
    StoreFields();
    CheckAddressFields(true);
    // Both error cases return before anything is cleared, so a mistyped range leaves the earlier
    // results and their rows in place.
    const netscan::RangePlan plan = netscan::EnumerateRange(FieldText(*fromEdit_), FieldText(*toEdit_));
    if (plan.error == netscan::RangePlan::BadFrom) {
        services_.prompts.message(this, Tr("Please correct 'IpFrom'"));
        return;
    }
    if (plan.error == netscan::RangePlan::BadTo) {
        services_.prompts.message(this, Tr("Please correct 'IpTo'"));
        return;
    }
    // Results and rows go together: a row left over would point by its index at a device of the
    // new scan.
    run_->Clear();
    scanList_->setRowCount(0);
    StartScan(plan.addresses);
}

void ScanDialog2C::StartScan(std::vector<std::string> addresses)
{
    // The results of an earlier scan are gone; the new ones enable the buttons again.
    addAll_->setEnabled(false);
    addSelected_->setEnabled(false);
    run_->StartScan(std::move(addresses));
}

// Takes its addresses from the UDP devices and the adapters' subnets, so the range fields are
// neither read nor stored. The device list is read afresh, as devices may have appeared since
// Prepare.
void ScanDialog2C::QuickSCanCB()
{
    run_->Clear();
    RefreshUdpDevices();
    if (udpDevices_.empty()) {
        SV_LOG(base::LogDebug, "ScanDialog2C::QuickSCanCB: NO UDP devices");
        return;
    }
    scanList_->setRowCount(0);
    StartScan(netscan::AddressesInAdapterSubnets(SenderAddresses(udpDevices_), services_.addresses,
                                                 services_.config.loopbackOnly));
    WarnInvalidAddresses();
}

void ScanDialog2C::WarnInvalidAddresses()
{
    // A missing callback counts as no invalid addresses, so no question is asked.
    const int invalid = services_.invalidAddressCount ? services_.invalidAddressCount() : 0;
    if (invalid <= 0)
        return;
    // Set before the question so the button already stands out behind it. Cancel leaves the mark
    // as a reminder; Ok removes it, as the user is taken to the network view at once.
    SetNetworkViewWarning(true);
    const QString text = QString::number(invalid) + Tr(" UDP Devices with Invalid IP. Go to Network View to Change the IP.");
    if (services_.prompts.okCancel(this, Tr("Invalid IP"), text)) {
        SetNetworkViewWarning(false);
        OpenNetworkView();
    }
}

void ScanDialog2C::SetNetworkViewWarning(bool warning)
{
    QFont font = networkView_->font();
    font.setBold(warning);
    networkView_->setFont(font);
    networkView_->setStyleSheet(warning ? "color: rgb(128, 0, 0);" : "color: white;");
}

void ScanDialog2C::CopyStartToEnd()
{
    toEdit_->setText(fromEdit_->text());
    // Set by hand because setText does not emit textEdited; without it StoreFields would return
    // early and the copied range would not be kept.
    rangeChosen_ = true;
    StoreFields();
}

void ScanDialog2C::AddAll()
{
    netscan::ScanResults results = run_->TakeResults();
    SV_LOG(base::LogDebug, "ScanDialog2C::AddAll: <<<<<<<<< Connect Done in Thread");
    if (services_.createDevices) {
        // The posted task may have to be copyable, which a shared pointer allows without copying
        // the results. The callback is captured by value, so the task does not reach back into
        // this dialog.
        auto shared = std::make_shared<netscan::ScanResults>(std::move(results));
        PostToApplication([create = services_.createDevices, shared] { create(std::move(*shared)); });
    }
    accept();
}

void ScanDialog2C::AddSelected()
{
    // Rows are matched to found devices by their position, so devices with equal serial
    // numbers are told apart.
    std::set<int> chosen;
    for (const QModelIndex& index : scanList_->selectionModel()->selectedRows())
        if (const QTableWidgetItem* item = scanList_->item(index.row(), 0))
            chosen.insert(item->data(Qt::UserRole).toInt());
    // Checked before TakeResults, so after the message the dialog stays open with its results
    // still in the run and the user can select again.
    if (chosen.empty()) {
        services_.prompts.message(this, Tr("nothing selected"));
        return;
    }
    netscan::ScanResults results = run_->TakeResults();
    std::vector<device::DeviceInfo> kept;
    // Devices keep the order in which they were found, not the order of selection: choosing index
    // 3 and then index 1 gives Found[1] followed by Found[3].
    for (std::size_t i = 0; i < results.Found.size(); ++i)
        if (chosen.count(static_cast<int>(i)))
            kept.push_back(results.Found[i]);
    // Replaces the device list alone; anything else in the taken results is passed on with it.
    results.Found = std::move(kept);
    if (!results.Found.empty() && services_.createDevices) {
        auto shared = std::make_shared<netscan::ScanResults>(std::move(results));
        PostToApplication([create = services_.createDevices, shared] { create(std::move(*shared)); });
    }
    accept();
}

void ScanDialog2C::OpenNetworkView()
{
    // Ends the modal dialog first and posts the opening instead of calling it here, where exec has
    // not yet returned.
    reject();
    if (services_.openNetworkView)
        PostToApplication(services_.openNetworkView);
}

void ScanDialog2C::CloseAndExit()
{
    run_->CloseProbes();
    reject();
}

void ScanDialog2C::OnFound(const device::DeviceInfo& info, int foundCount)
{
    // foundCount already includes this device, so the third one found has index 2. AddSelected
    // reads that index back from the first cell to pick the device.
    const int foundIndex = foundCount - 1;
    const int row = scanList_->rowCount();
    scanList_->insertRow(row);
    auto* number = new QTableWidgetItem(QString::number(row + 1));
    number->setData(Qt::UserRole, foundIndex);
    scanList_->setItem(row, 0, number);
    // The order must match columns 1 to 5, since the loop below puts texts[0] into column 1;
    // column 0 already holds the running number.
    const std::string texts[] = {info.Con.Text, info.UserName, FoundTypeText(services_, info),
                                 std::to_string(info.Serial), MacText(info.Con.Mac)};
    for (int column = 1; column <= 5; ++column)
        scanList_->setItem(row, column, new QTableWidgetItem(QString::fromStdString(texts[column - 1])));
    // The row is hidden, not left out, so it keeps its number: with the second of three rows
    // hidden, the list shows 1 and 3. Add All still includes its device.
    scanList_->setRowHidden(row, info.LinkPosition > 1 && info.Kennung == kKennungHiddenLink);
    widgets::FitColumnsToRow(*scanList_, row);
}

void ScanDialog2C::OnCompleted(int foundCount)
{
    // Counts rows, hidden ones included, so the figure can be higher than the number of visible
    // lines.
    scannedCount_->setText(QString::number(scanList_->rowCount()));
    addAll_->setEnabled(foundCount > 0);
    addSelected_->setEnabled(foundCount > 0);
}

} // namespace tools
