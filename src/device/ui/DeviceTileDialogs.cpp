/*
 * Lets the user edit a device's name, serial and connection, and shows its record read-only.
 * RunDeviceEditDialog fills a modal form from the handler, gathers the accepted fields as text and
 * numbers in DeviceEditValues, and leaves checking and storing to ApplyDeviceEdit, whose result
 * decides whether a message follows. RunDeviceInfoDialog only displays. Both read the device
 * record once before opening, so changes that arrive while a dialog is open do not show in it.
 */
#include "device/ui/DeviceTileDialogs.h"

#include "base/Log.h"
#include "device/CDeviceHandler.h"
#include "device/DeviceConstants.h"
#include "device/ui/DeviceCtrl.h"
#include "device/ui/DeviceUiServices.h"
#include "model/StringHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>

#include <charconv>

namespace deviceui {

namespace {

// Limit handed to the name filter; the message for a refused name states the same 16.
constexpr int kNameLength = 16;
// The port list offers 1 to 30, so a port's index in it is its number minus one.
constexpr int kPorts = 30;

// Reads the leading decimal number and ignores what follows: "12ab" gives 12. Text that starts
// with anything else, a space or a plus sign included, gives 0, as does a number too large for an
// int.
int ParseInt(const std::string& text)
{
    int value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

QString Dotted(uint32_t ip)
{
    return QStringLiteral("%1.%2.%3.%4").arg(ip >> 24).arg((ip >> 16) & 0xFF).arg((ip >> 8) & 0xFF).arg(ip & 0xFF);
}

} // namespace

// Both name checks come before the first write, so a refused name leaves the device untouched, its
// serial and connection included.
DeviceEditResult ApplyDeviceEdit(DeviceCtrl& tile, const DeviceEditValues& values)
{
    device::CDeviceHandler& handler = tile.Handler();
    const std::string accepted = model::FilterName(values.name, kNameLength);
    if (accepted.empty())
        return DeviceEditResult::BadName;
    if (!tile.Services().IsDeviceNameOk(accepted, tile.GetDevId()))
        return DeviceEditResult::NameUsed;
    // An unchanged name skips the renaming; serial and connection are still stored below.
    if (accepted != handler.GetUserName())
        handler.SetDeviceName(accepted, true, false);
    device::DeviceInfo info = handler.GetDeviceInfo();
    // Starts from the present connection, so the type "----", which matches neither branch, stores
    // it back unchanged.
    device::ConnString con = info.Con;
    if (values.conType == device::ConCom) {
        con.Com(values.port, ParseInt(values.address));
    } else if (values.conType == device::ConEthernet) {
        std::vector<int> parts;
        // The parts are used only when the text parses. If it does not, the copied connection
        // stays as it was, a warning is logged, and the serial and name are still stored.
        if (!model::ParseIPv4(values.address, parts) || con.Ethernet(parts) != 0)
            SV_LOG(base::LogWarning, "ConnString::Ethernet: Cant Parse IP");
    }
    handler.SetConnectionAndSerial(con, ParseInt(values.serial));
    // The device keeps the name as entered; its name object holds the accepted one.
    handler.SetUserName(values.name);
    tile.UpdateName();
    return DeviceEditResult::Stored;
}

// Builds the form, presets it from the device, locks what may not be edited, and applies the
// values only after OK. The form's widgets become children of the dialog and go with it.
void RunDeviceEditDialog(DeviceCtrl& tile)
{
    device::CDeviceHandler& handler = tile.Handler();
    const device::DeviceInfo info = handler.GetDeviceInfo();
    const uint32_t status = handler.GetStatus();
    QDialog dialog(&tile);
    dialog.setWindowTitle(QStringLiteral("Edit"));
    dialog.resize(364, 320);
    auto* form = new QFormLayout(&dialog);
    auto* name = new QLineEdit(QString::fromStdString(info.UserName));
    auto* typeName = new QLineEdit(QString::fromStdString(info.DevName));
    auto* serial = new QLineEdit(QString::number(info.Serial));
    auto* conType = new QComboBox;
    // Each item carries its connection type as data (-1, 0, 1), which differs from its index (0,
    // 1, 2): presetting goes by index, reading back by data.
    conType->addItem(QStringLiteral("----"), -1);
    conType->addItem(QStringLiteral("COM"), 0);
    conType->addItem(QStringLiteral("ETHERNET"), 1);
    auto* port = new QComboBox;
    for (int p = 1; p <= kPorts; ++p)
        port->addItem(QString::number(p), p);
    auto* address = new QLineEdit;
    form->addRow(tile.Services().Tr("Name"), name);
    form->addRow(tile.Services().Tr("Type"), typeName);
    form->addRow(tile.Services().Tr("Serial"), serial);
    form->addRow(tile.Services().Tr("Connection"), conType);
    form->addRow(tile.Services().Tr("Port"), port);
    form->addRow(tile.Services().Tr("Address"), address);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    form->addRow(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    if (info.Con.Kind == device::ConEthernet) {
        conType->setCurrentIndex(2);
        address->setText(Dotted(info.Con.Ip));
    } else if (info.Con.Kind == device::ConCom) {
        conType->setCurrentIndex(1);
        // A port outside the list is moved to its nearest end: 0 selects port 1 at index 0, and 45
        // selects port 30 at index 29.
        port->setCurrentIndex(std::clamp(info.Con.ComPort, 1, kPorts) - 1);
        address->setText(QString::number(info.Con.Ip));
    } else {
        address->setText(QStringLiteral("----"));
    }
    port->setEnabled(info.Con.Kind == device::ConCom);
    const bool real = !(status & device::StatusVirtual);
    const bool connected = status & device::StatusConnected;
    // Serial and connection can be edited only for a virtual device that is not connected. This
    // runs after the port was enabled for COM above, so that the lock wins. Locked fields keep
    // their preset values, which are still read after OK.
    for (QWidget* field : {static_cast<QWidget*>(serial), static_cast<QWidget*>(address), static_cast<QWidget*>(port),
                           static_cast<QWidget*>(conType)})
        if (real || connected)
            field->setEnabled(false);
    if (connected)
        typeName->setEnabled(false);
    // Connected only after the presets: selecting the device's type above would otherwise fire
    // this handler and replace the device's own address with a default.
    if (!connected)
        QObject::connect(conType, &QComboBox::currentIndexChanged, &dialog, [conType, port, address] {
            // A new type brings a matching start address: 1 for COM, the factory address for
            // Ethernet, nothing for "----".
            const int kind = conType->currentData().toInt();
            port->setEnabled(kind == device::ConCom);
            address->setText(kind == device::ConCom ? QStringLiteral("1")
                              : kind == device::ConEthernet ? QString::fromUtf8(kFactoryAddress)
                                                            : QString());
        });

    QPointer<DeviceCtrl> alive(&tile);
    if (dialog.exec() != QDialog::Accepted || !alive)
        return;
    DeviceEditValues values;
    values.name = name->text().toStdString();
    values.serial = serial->text().toStdString();
    values.conType = conType->currentData().toInt();
    values.port = port->currentData().toInt();
    values.address = address->text().toStdString();
    // The edit dialog has closed by now, so after a refused name the user has to open it again and
    // repeat the other entries.
    switch (ApplyDeviceEdit(tile, values)) {
    case DeviceEditResult::BadName:
        QMessageBox::information(&tile, QString(),
                                 tile.Services().Tr("Please check name. Only 'a..z','A..Z','0..9','_','-' are allowed. "
                                                    "max size is 16"));
        break;
    case DeviceEditResult::NameUsed:
        QMessageBox::information(&tile, QString(),
                                 tile.Services().Tr("Name already used or empty. Please choose another name"));
        break;
    case DeviceEditResult::Stored: break;
    }
}

// Shows the record's fields mostly raw, under fixed labels that are not translated, then the two
// state flags and the daisy chain.
void RunDeviceInfoDialog(DeviceCtrl& tile)
{
    device::CDeviceHandler& handler = tile.Handler();
    const device::DeviceInfo info = handler.GetDeviceInfo();
    QDialog dialog(&tile);
    dialog.setWindowTitle(tile.Services().Tr("ShowInfo"));
    dialog.resize(508, 388);
    auto* form = new QFormLayout(&dialog);
    const auto row = [form](const char* label, const QString& text) { form->addRow(label, new QLabel(text)); };
    // Shown as one decimal number, not dotted as in the edit dialog.
    row("address", QString::number(info.Con.Ip));
    row("conname", QString::fromStdString(info.Con.Text));
    // The date is packed as two single bytes and a 16-bit number, from the top down: 0x01020003
    // shows as "1.2.3".
    row("date", QStringLiteral("%1.%2.%3")
                    .arg((uint32_t(info.Date) >> 24) & 0xFF)
                    .arg((uint32_t(info.Date) >> 16) & 0xFF)
                    .arg(uint32_t(info.Date) & 0xFFFF));
    row("devid", QString::number(info.devid));
    row("devtypename", QString::fromStdString(info.DevName));
    // The low half comes first: 0x00020005 shows as "5.2". The unsigned cast keeps a set top bit
    // from making the upper half negative.
    row("hwversion", QStringLiteral("%1.%2").arg(uint32_t(info.HwVersion) & 0xFFFF).arg(uint32_t(info.HwVersion) >> 16));
    row("kennung", QString::number(info.Kennung));
    row("swversion", QStringLiteral("%1.%2").arg(info.HwVersion).arg(info.SwVersion));
    row("type", QString::number(info.Type));
    row("libname", QString::fromStdString(info.LibName));
    row("nvaname", QString::fromStdString(info.Name));
    row("serial", QString::number(info.Serial));
    row("username", QString::fromStdString(info.UserName));
    auto* isReal = new QCheckBox;
    isReal->setChecked(!(handler.GetStatus() & device::StatusVirtual));
    isReal->setEnabled(false);
    form->addRow("ISREAL", isReal);
    auto* inSystem = new QCheckBox;
    inSystem->setChecked(handler.IsPlacedInRack());
    inSystem->setEnabled(false);
    form->addRow("ISINSYSTEM", inSystem);
    // A chained device the main window no longer knows is listed by its key.
    QString chain;
    for (int key : handler.GetDaisyChain()) {
        device::DeviceInfo chained;
        // Zero means the main window knows the device; the chained record is filled only then.
        if (tile.Services().GetDeviceInfo(key, chained) == 0)
            chain += QString::fromStdString(chained.UserName + ": " + chained.Con.Text) + "\n";
        else
            chain += QString::number(key) + "\n";
    }
    auto* hierarchy = new QPlainTextEdit(chain);
    hierarchy->setReadOnly(true);
    form->addRow("hierarchi", hierarchy);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
    // The Close button has the reject role, so it raises rejected and not accepted.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    form->addRow(buttons);
    dialog.exec();
}

} // namespace deviceui
