/*
 * Turns a DeviceSettingsForm into widgets and back. The constructor lays out three framed groups
 * and the two buttons; SetForm then fills them and keeps a copy of the form, and Form reads the
 * widgets again after the dialog is accepted. SetAccess changes what can be edited, not the
 * values. The constructor does not connect the connection type box to ConnectionTypeChosen, so
 * whoever shows the dialog does that through ConnectionType().
 */
#include "app/DeviceSettingsDialog.h"

#include "app/DialogParts.h"
#include "app/Tr.h"
#include "widgets/LayoutSize.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <climits>

namespace app {

DeviceSettingsDialog::DeviceSettingsDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("VirtualDevice");
    setWindowTitle(T("Edit"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(DialogHeading(this, "Device Settings"), 0, 0, 1, 2);

    QGridLayout* naming = FramedGrid(this, *grid, 1, 0, 1, 2);
    naming->addWidget(CaptionLabel(this, "Device name"), 0, 0);
    name_ = new QLineEdit(this);
    name_->setObjectName("devname");
    name_->setMaxLength(shell::kDeviceNameLength);
    naming->addWidget(name_, 0, 1);
    auto* hint = CaptionLabel(this, "here you can change the device name");
    widgets::SetLayoutFontHeight(*hint, 10);
    naming->addWidget(hint, 1, 0, 1, 2);

    QGridLayout* identity = FramedGrid(this, *grid, 2, 0, 1, 2);
    identity->addWidget(CaptionLabel(this, "DeviceTypeName"), 0, 0);
    typeName_ = new QLineEdit(this);
    typeName_->setObjectName("devtypename");
    typeName_->setReadOnly(true);
    typeName_->setFocusPolicy(Qt::NoFocus);
    identity->addWidget(typeName_, 0, 1);
    identity->addWidget(CaptionLabel(this, "Serial"), 1, 0);
    serial_ = new QSpinBox(this);
    serial_->setObjectName("serial");
    // A QSpinBox starts with the range 0 to 99 and clamps what it is given, so without the full
    // int range a serial such as 1234 would come back from Form as 99.
    serial_->setRange(INT_MIN, INT_MAX);
    identity->addWidget(serial_, 1, 1);

    QGridLayout* connection = FramedGrid(this, *grid, 3, 0, 1, 2);
    connection->addWidget(CaptionLabel(this, "Connection/ Port"), 0, 0);
    conType_ = new QComboBox(this);
    conType_->setObjectName("ConType");
    // The item data carries the connection type. SetForm and Form go by this data and not by the
    // row, so entries can be reordered without changing what is stored.
    conType_->addItem(QStringLiteral("----"), device::ConNotSet);
    conType_->addItem(QStringLiteral("COM"), device::ConCom);
    conType_->addItem(QStringLiteral("ETHERNET"), device::ConEthernet);
    connection->addWidget(conType_, 0, 1);
    port_ = new QComboBox(this);
    port_->setObjectName("PORT");
    // Number and data agree: row 0 holds port 1, and the last row holds kComPorts.
    for (int port = 1; port <= shell::kComPorts; ++port)
        port_->addItem(QString::number(port), port);
    connection->addWidget(port_, 0, 2);
    connection->addWidget(CaptionLabel(this, "Address"), 1, 0);
    address_ = new QLineEdit(this);
    address_->setObjectName("address");
    connection->addWidget(address_, 1, 1, 1, 2);

    auto* cancel = NamedButton(this, "cancel", "CANCEL");
    auto* ok = NamedButton(this, "ok", "OK");
    ok->setDefault(true);
    grid->addWidget(cancel, 4, 0);
    grid->addWidget(ok, 4, 1);
    grid->setRowStretch(3, 1);
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    SetDialogSize(*this, kWidth, kHeight);
}

// Type name and port visibility are for display; the other fields are what Form reads back.
void DeviceSettingsDialog::SetForm(const shell::DeviceSettingsForm& form, const std::string& typeName)
{
    shown_ = form;
    name_->setText(QString::fromStdString(form.name));
    typeName_->setText(QString::fromStdString(typeName));
    serial_->setValue(form.serial);
    const int port = port_->findData(form.port);
    // findData gives -1 for a port outside the list, which leaves the box without a selection.
    // Form takes that as the sign to hand back the port from shown_.
    port_->setCurrentIndex(port);
    // An unset connection shows a blank box instead of the "----" entry; Form reads both as
    // ConNotSet.
    conType_->setCurrentIndex(form.conType == device::ConNotSet ? -1 : conType_->findData(form.conType));
    // Set after the connection type: if a change of that box already leads to
    // ConnectionTypeChosen, its preset address is overwritten here by the form's own.
    address_->setText(QString::fromStdString(form.address));
    port_->setVisible(shell::IsPortShown(form.conType));
}

void DeviceSettingsDialog::SetAccess(const shell::DeviceSettingsAccess& access)
{
    // Serial number, address, port and connection type are locked or freed together by one flag.
    for (QWidget* field : std::initializer_list<QWidget*>{serial_, address_, port_, conType_})
        field->setEnabled(access.connectionEditable);
    typeName_->setEnabled(access.typeNameEnabled);
    name_->setEnabled(true);
}

shell::DeviceSettingsForm DeviceSettingsDialog::Form() const
{
    shell::DeviceSettingsForm form;
    form.name = name_->text().toStdString();
    form.serial = serial_->value();
    form.conType = conType_->currentIndex() < 0 ? device::ConNotSet : conType_->currentData().toInt();
    // A port the list does not hold stays as it was.
    form.port = port_->currentIndex() < 0 ? shown_.port : port_->currentData().toInt();
    form.address = address_->text().toStdString();
    return form;
}

// Replaces whatever stands in the address field, typed text included, with the preset for the new
// type. The port keeps its selection while hidden, so Form still reports it.
void DeviceSettingsDialog::ConnectionTypeChosen()
{
    const int kind = conType_->currentIndex() < 0 ? device::ConNotSet : conType_->currentData().toInt();
    port_->setVisible(shell::IsPortShown(kind));
    address_->setText(QString::fromStdString(shell::AddressPresetFor(kind)));
}

} // namespace app
