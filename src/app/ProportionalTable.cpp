#include "app/ProportionalTable.h"

#include "widgets/LayoutSize.h"

#include <QHeaderView>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <numeric>

namespace app {

void ProportionalTable::SetRelativeWidths(std::vector<int> widths)
{
    widths_ = std::move(widths);
    fitColumns();
}

void ProportionalTable::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    fitColumns();
}

void ProportionalTable::changeEvent(QEvent* event)
{
    QTableWidget::changeEvent(event);
    // New words in the headers and the cells' controls want other widths, as a new font does.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange)
        RefitColumns();
}

bool ProportionalTable::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize)
        fitColumns();
    return QTableWidget::viewportEvent(event);
}

void ProportionalTable::SetKeepContentVisible(bool keep)
{
    keepContent_ = keep;
    fitColumns();
    updateGeometry();
}

void ProportionalTable::RefitColumns()
{
    fitColumns();
    if (keepContent_)
        updateGeometry(); // other cells may need another least width
}

QSize ProportionalTable::minimumSizeHint() const
{
    QSize least = QTableWidget::minimumSizeHint();
    if (!keepContent_)
        return least;
    int columns = 0;
    for (int column = 0; column < columnCount(); ++column)
        if (!isColumnHidden(column))
            columns += neededWidth(column, 0);
    const int edges = 2 * frameWidth() + verticalScrollBar()->sizeHint().width() +
                      (verticalHeader()->isVisible() ? verticalHeader()->width() : 0);
    least.setWidth(std::max(least.width(), columns + edges));
    return least;
}

int ProportionalTable::RowBefore(QPoint pos) const
{
    const QModelIndex index = indexAt(pos);
    if (!index.isValid())
        return rowCount();
    return pos.y() > visualRect(index).center().y() ? index.row() + 1 : index.row();
}

// Hidden columns take no share.
void ProportionalTable::fitColumns()
{
    const auto columns = static_cast<std::size_t>(std::min(static_cast<int>(widths_.size()), columnCount()));
    std::vector<int> shares(columns, 0);
    for (std::size_t column = 0; column < columns; ++column)
        shares[column] = isColumnHidden(static_cast<int>(column)) ? 0 : widths_[column];
    const int total = std::accumulate(shares.begin(), shares.end(), 0);
    if (total <= 0)
        return;
    std::vector<int> wanted(columns, 0);
    for (std::size_t column = 0; column < columns; ++column)
        wanted[column] = viewport()->width() * shares[column] / total;
    if (keepContent_)
        keepContent(wanted);
    for (std::size_t column = 0; column < columns; ++column)
        if (shares[column] > 0)
            setColumnWidth(static_cast<int>(column), wanted[column]);
}

// Columns below their need take it from the columns above theirs, in proportion to what those
// have beyond their need; when that does not suffice the table scrolls.
void ProportionalTable::keepContent(std::vector<int>& widths) const
{
    std::vector<int> needed(widths.size(), 0);
    int spare = 0;
    int missing = 0;
    for (std::size_t column = 0; column < widths.size(); ++column) {
        const int index = static_cast<int>(column);
        if (isColumnHidden(index))
            continue;
        needed[column] = neededWidth(index, widths[column]);
        spare += std::max(0, widths[column] - needed[column]);
        missing += std::max(0, needed[column] - widths[column]);
    }
    const qint64 taken = std::min(missing, spare);
    int left = static_cast<int>(taken);
    for (std::size_t column = 0; column < widths.size(); ++column) {
        if (isColumnHidden(static_cast<int>(column)))
            continue;
        const int beyond = std::max(0, widths[column] - needed[column]);
        const int given = spare > 0 ? static_cast<int>(taken * beyond / spare) : 0;
        widths[column] = std::max(widths[column] - given, needed[column]);
        left -= given;
    }
    // The shares are rounded down: the pixels they leave come from the first columns with room,
    // so that the columns do not pass the width they share.
    for (std::size_t column = 0; column < widths.size() && left > 0; ++column) {
        if (isColumnHidden(static_cast<int>(column)))
            continue;
        const int given = std::min(left, widths[column] - needed[column]);
        widths[column] -= given;
        left -= given;
    }
}

// A column's title is always needed; of its cells only short ones are (short at the font's
// size), so that a long value keeps its share.
int ProportionalTable::neededWidth(int column, int width) const
{
    constexpr int kShortCell = 120;
    const int shortCell = static_cast<int>(kShortCell * widgets::LayoutZoom(font()));
    const int cells = std::min(sizeHintForColumn(column), std::max(width, shortCell));
    return std::max(horizontalHeader()->sectionSizeHint(column), cells);
}

} // namespace app
