/*
 * Lists devices in a grid and runs as a modal dialog until it is closed. ShowDeviceSpeakerChanged
 * moves to the GUI thread if needed, stores the device keys, lets SpeakerChangedBuild fill the
 * grid and then blocks in exec. An "Open" button calls the open_ callback while the notice stays
 * up. The Close button, Escape and the window's close box end in SpeakerChangedClose, which
 * empties the grid and ends exec.
 */
#include "app/DeviceSpeakerChangedC.h"

#include "app/DialogFrame.h"
#include "app/Tr.h"
#include "device/GuiExecutor.h"
#include "widgets/ColumnWidths.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr int kWidth = 536;
constexpr int kHeight = 404;
// The order must match kWidths and the header labels in SpeakerChangedBuild, since the enumerators
// serve as column indexes into both.
enum Column { Number, Device, Name, Ip, SpeakerManager };
constexpr int kWidths[] = {45, 105, 100, 130, 100};

QTableWidgetItem* ReadOnly(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

} // namespace

DeviceSpeakerChangedC::DeviceSpeakerChangedC(QWidget* parent, device::GuiExecutor& gui, DeviceRecord record,
                                             OpenSpeakerManager open)
    : QDialog(parent), gui_(gui), record_(std::move(record)), open_(std::move(open))
{
    SetUpDialog(*this, "DeviceSpeakerChanged", "Speaker Changed", kWidth, kHeight);
    build();
}

void DeviceSpeakerChangedC::build()
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BoldLabel("Speaker Changed on Device:", this));
    // One line each.
    auto* help = new QVBoxLayout();
    help->setSpacing(0);
    for (const char* line : {"Speaker parameters are Changed on one or more Devices. ",
                             "Click \"Open\" to check Spk Manager for Device and store changes.",
                             "Click \"Close\" to continue and discard changes."})
        help->addWidget(Kept(new QLabel(this), line));
    layout->addLayout(help);
    grid_ = new QTableWidget(this);
    grid_->setObjectName("DeviceGrid");
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout();
    auto* close = Kept(new QPushButton(this), "Close");
    close->setObjectName("close");
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &DeviceSpeakerChangedC::SpeakerChangedClose);
}

void DeviceSpeakerChangedC::ShowDeviceSpeakerChanged(const std::vector<int>& devids)
{
    // Called from another thread, the method queues itself to the GUI thread, where the second
    // call passes this test and shows the dialog. The list is captured by value.
    if (!gui_.IsGuiThread()) {
        // The caller waits until the user closed the notice.
        gui_.CallAndWait([this, devids] { ShowDeviceSpeakerChanged(devids); });
        return;
    }
    devids_ = devids;
    SpeakerChangedBuild();
    exec();
}

// Can run without the window, on a list set through SetDevices. It starts by clearing the grid, so
// it may be repeated.
void DeviceSpeakerChangedC::SpeakerChangedBuild()
{
    grid_->clear();
    grid_->setColumnCount(int(std::size(kWidths)));
    grid_->setHorizontalHeaderLabels({T("#"), T("Device"), T("Name"), T("IP"), T("Spk Manager")});
    for (int column = 0; column < int(std::size(kWidths)); ++column)
        grid_->setColumnWidth(column, kWidths[column]);
    // The rows must exist before setItem, which does not store an item outside the table's size.
    grid_->setRowCount(int(devids_.size()));
    for (int row = 0; row < int(devids_.size()); ++row) {
        const int devid = devids_[size_t(row)];
        device::DeviceInfo info;
        // The callback's result is not looked at: a device it does not fill in still gets its row,
        // with the texts of a default DeviceInfo.
        if (record_)
            record_(devid, info);
        grid_->setItem(row, Number, ReadOnly(QString::number(row)));
        grid_->setItem(row, Device, ReadOnly(QString::fromStdString(info.DevName)));
        grid_->setItem(row, Name, ReadOnly(QString::fromStdString(info.UserName)));
        grid_->setItem(row, Ip, ReadOnly(QString::fromStdString(info.Con.IpToString())));
        auto* open = new QPushButton(T("Open"), grid_);
        open->setObjectName(QStringLiteral("open%1").arg(row));
        // The button holds the device key, not the row, so it does not depend on devids_ staying
        // unchanged.
        connect(open, &QPushButton::clicked, this, [this, devid] { SpeakerChangedOpen(devid); });
        grid_->setCellWidget(row, SpeakerManager, open);
    }
    // The widths are for a small font: at a larger one names, addresses and buttons stay whole.
    widgets::FitColumnsToContents(*grid_);
    grid_->resizeRowsToContents();
    filled_ = true;
}

void DeviceSpeakerChangedC::SpeakerChangedOpen(int devid)
{
    if (open_)
        open_(devid);
}

// filled_ lets the grid be emptied once per build; a further call goes straight to done.
void DeviceSpeakerChangedC::SpeakerChangedClose()
{
    if (filled_) {
        filled_ = false;
        grid_->clear();
        grid_->setRowCount(0);
    }
    // done is called directly because reject is overridden to come here: calling reject would
    // recurse without end.
    done(QDialog::Rejected);
}

// QDialog sends Escape and the window's close box through reject, so they clear the grid like the
// button does.
void DeviceSpeakerChangedC::reject() { SpeakerChangedClose(); }

} // namespace app
