#pragma once

// Fills the device menu of a tile (tileMenu) or the main window's "Device" submenu for the
// device of a tile, binding every entry to its operation through the tile: an entry chosen after
// the tile went (its device removed while the menu was open) does nothing. GUI thread only.

#include "device/DeviceMenuModel.h"

class QMenu;

namespace deviceui {

class DeviceCtrl;

// The state the menu is built from.
device::DeviceMenuState DeviceMenuStateOf(const DeviceCtrl& tile, bool tileMenu);
void FillDeviceMenu(QMenu& menu, DeviceCtrl& tile, bool tileMenu);

} // namespace deviceui
