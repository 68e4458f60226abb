#pragma once

// Column widths of a table that never cut their header: a column gets its given width, or more
// when its header's text (in the user's language) needs more; widths that never cut a cell; and
// rows that never cut their text or the controls in their cells. GUI thread only.

#include <initializer_list>

class QTableWidget;

namespace widgets {

// Widths for the first columns, in order; a column without a width keeps its own.
void SetColumnWidths(QTableWidget& table, std::initializer_list<int> widths);
// Widens every shown column that is narrower than its header or one of its cells (a text at the
// table's font, or the control put in the cell) to what they need; wider columns stay.
void FitColumnsToContents(QTableWidget& table);
// The table's headers on its font, and every row as high as layoutHeight in layout units at that
// font (widgets::LayoutZoom), never lower than a line of text or a control put in one of its
// cells needs. Call again when rows or the font change (widgets::FitWithFont).
void FitRowsToFont(QTableWidget& table, int layoutHeight);

} // namespace widgets
