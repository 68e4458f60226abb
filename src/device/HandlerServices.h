#pragma once

// The parts of the application that a device handler talks to, handed to it at construction.
// Each one is a narrow interface of its own; the application shell may implement several of
// them in one object. Every referenced object outlives the handlers.

namespace device {

class DeviceDialogs;
class DeviceListView;
class HandlerHost;
class NetworkTreeView;
class RackDesignerLink;

struct HandlerServices {
    HandlerHost& host;
    DeviceListView& deviceList;
    NetworkTreeView& networkTree;
    DeviceDialogs& dialogs;
    RackDesignerLink& designer;
};

} // namespace device
