#pragma once

// Column widths of a table that never cut their header: a column gets its given width, or more
// when its header's text (in the user's language) needs more; widths that never cut a cell; and
// rows that never cut their text or the controls in their cells. GUI thread only.

#include <initializer_list>
#include <vector>

class QTableWidget;

namespace widgets {

// Widths for the first columns, in order; a column without a width keeps its own.
void SetColumnWidths(QTableWidget& table, std::initializer_list<int> widths);
// Widths in layout units for the first columns: each shown one takes its width zoomed by the table's font
// (widgets::LayoutZoom), or more where its header or one of its cells needs it; again whenever the
// table's font changes (the screen scale). A second call replaces the widths and applies them.
// Rows that arrive later: FitColumnsToContents.
void SetLayoutColumnWidths(QTableWidget& table, std::vector<int> layoutWidths);
// Widens every shown column that is narrower than its header or one of its cells (a text at the
// table's font, or the control put in the cell, a list with its current text) to what they
// need; wider columns stay.
void FitColumnsToContents(QTableWidget& table);
// The same for the cells of one row, without measuring the others: a row added to a long table.
void FitColumnsToRow(QTableWidget& table, int row);
// The table's headers on its font: a table with controls in its cells leaves them at the font of
// the last screen scale. Call when the font changes (widgets::FitWithFont).
void FitHeadersToFont(QTableWidget& table);
// The table's headers on its font, and every row as high as layoutHeight in layout units at that
// font (widgets::LayoutZoom), never lower than a line of text or a control put in one of its
// cells needs. Call again when rows or the font change (widgets::FitWithFont).
void FitRowsToFont(QTableWidget& table, int layoutHeight);

} // namespace widgets
