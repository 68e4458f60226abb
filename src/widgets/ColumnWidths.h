#pragma once

// Column widths of a table that never cut their header: a column gets its given width, or more
// when its header's text (in the user's language) needs more. GUI thread only.

#include <initializer_list>

class QTableWidget;

namespace widgets {

// Widths for the first columns, in order; a column without a width keeps its own.
void SetColumnWidths(QTableWidget& table, std::initializer_list<int> widths);

} // namespace widgets
