#pragma once

// The grid of an adapter table (the network view's "connectors", the expert change dialog's
// "autoConnectors"): one row per local address with its scan range, the number editors where the
// mask leaves an octet open, and the "Select" option. GUI thread only.

#include "netscan/AdapterTable.h"

#include <functional>
#include <vector>

class QTableWidget;

namespace tools {

enum AdapterColumn {
    AdNumber, AdIndex, AdAddress, AdMask, AdType, AdFirst, AdSet, AdRange, AdHosts, AdScanRange, AdSelect, AdapterColumns
};

struct AdapterGridActions {
    std::function<void(int row, bool checked)> select;
    std::function<void(int row, int column, int value)> edit; // column AdSet or AdRange
};

// Columns and titles; rangeTitle names column 9 ("Scan Range" or "IP Range").
void SetUpAdapterGrid(QTableWidget& grid, const char* rangeTitle);
void RenderAdapterGrid(QTableWidget& grid, const std::vector<netscan::AdapterRow>& rows,
                       const AdapterGridActions& actions);
// A number editor of the grid changed: the table's row takes the value (column AdSet or AdRange).
void EditAdapterRange(netscan::AdapterTable& table, int row, int column, int value);
// Shows the rows' selection and scan ranges without running the actions.
void ShowAdapterChoices(QTableWidget& grid, const std::vector<netscan::AdapterRow>& rows);

} // namespace tools
