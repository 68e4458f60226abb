/*
 * Converts between a device's record and the settings form. DeviceSettingsFormOf fills the form,
 * the access and preset helpers tell the dialog what may be edited and which address to offer, and
 * ApplyDeviceSettings writes the form back through the handler. The form holds the address as text
 * in both directions, so its meaning depends on the connection type.
 */
#include "shell/DeviceSettingsForm.h"

#include "base/Log.h"
#include "device/CDeviceHandler.h"
#include "model/StringHelpers.h"

#include <charconv>

namespace shell {

namespace {

// Takes the highest byte first: 0xC0A8010A becomes 192.168.1.10.
std::string dotted(std::uint32_t ip)
{
    return std::to_string(ip >> 24) + "." + std::to_string((ip >> 16) & 0xFF) + "." + std::to_string((ip >> 8) & 0xFF) +
           "." + std::to_string(ip & 0xFF);
}

// The decimal number at the start of text; 0 when it starts with no digits.
int leadingNumber(const std::string& text)
{
    int value = 0;
    // from_chars leaves value at 0 when it finds no number or one too large for an int. It stops
    // at the first other character, so "12abc" gives 12, and it does not skip leading spaces.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// Works on its own copy of the present connection. Any type other than COM or Ethernet returns
// that copy unchanged, and so does an address that ParseIPv4 rejects.
device::ConnString changedConnection(device::ConnString con, const DeviceSettingsForm& form)
{
    if (form.conType == device::ConCom) {
        con.Com(form.port, leadingNumber(form.address));
    } else if (form.conType == device::ConEthernet) {
        std::vector<int> parts;
        if (!model::ParseIPv4(form.address, parts) || con.Ethernet(parts) != 0)
            SV_LOG(base::LogWarning, "ConnString::Ethernet: Cant Parse IP");
    }
    return con;
}

} // namespace

DeviceSettingsForm DeviceSettingsFormOf(const device::DeviceInfo& info)
{
    DeviceSettingsForm form;
    form.name = info.UserName;
    form.serial = info.Serial;
    switch (info.Con.Kind) {
    case device::ConCom:
        form.conType = device::ConCom;
        form.port = info.Con.ComPort;
        // For a COM connection the Ip field is shown as one plain number, which leadingNumber
        // reads back when the form is applied.
        form.address = std::to_string(info.Con.Ip);
        break;
    case device::ConEthernet:
        form.conType = device::ConEthernet;
        form.port = 1;
        form.address = dotted(info.Con.Ip);
        break;
    default:
        form.conType = device::ConNotSet;
        form.address = kNoAddress;
    }
    return form;
}

DeviceSettingsAccess DeviceSettingsAccessOf(bool physical, bool connected)
{
    DeviceSettingsAccess access;
    // Only a planned device that is not connected may have its connection edited; the type name
    // depends on the connection alone.
    access.connectionEditable = !physical && !connected;
    access.typeNameEnabled = !connected;
    return access;
}

std::string AddressPresetFor(int conType)
{
    if (conType == device::ConCom)
        return kComAddressPreset;
    if (conType == device::ConEthernet)
        return kEthernetAddressPreset;
    return {};
}

// Both name checks come before the first write, so BadName and NameUsed leave the handler as it
// was. An address that cannot be parsed is only logged: name and serial are still stored and the
// result is Stored.
DeviceSettingsResult ApplyDeviceSettings(device::CDeviceHandler& handler, const DeviceSettingsForm& form,
                                         const NameCheck& isNameOk)
{
    // The filtered name is the one checked, compared and stored, so a text that filters down to
    // nothing counts as a bad name.
    const std::string name = model::FilterName(form.name, kDeviceNameLength);
    if (name.empty())
        return DeviceSettingsResult::BadName;
    if (!isNameOk(name, handler.GetDeviceKey()))
        return DeviceSettingsResult::NameUsed;
    // Worked out once, before anything is written, because both rename steps below depend on the
    // comparison with the old name.
    const bool renamed = name != handler.GetUserName();
    if (renamed)
        handler.SetDeviceName(name, true, false);
    handler.SetConnectionAndSerial(changedConnection(handler.GetConnection(), form), form.serial);
    // The record keeps the name the device got, not the text as typed.
    if (renamed)
        handler.SetUserName(name);
    return DeviceSettingsResult::Stored;
}

} // namespace shell
