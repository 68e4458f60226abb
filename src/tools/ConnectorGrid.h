#pragma once

// The "connectors" grid of the scan dialogs: the PC's connector lines, one row each.

#include "netscan/AddressPlans.h"

#include <string>
#include <vector>

class QTableWidget;
class QWidget;

namespace tools {

// A grid with the columns "#", "Index", "IP", "NetMask", "Type" (and "Select" when asked).
QTableWidget* MakeConnectorGrid(QWidget* parent, bool withSelect);
// One row per line: "#" from 0, then the line's four fields; a checked box in "Select".
void FillConnectorGrid(QTableWidget& grid, const std::vector<std::string>& lines);
// The "IP" and "NetMask" texts of the rows whose "Select" box is checked, in row order.
std::vector<netscan::ConnectorAddress> CheckedConnectors(const QTableWidget& grid);

} // namespace tools
