#pragma once

// The widths the user gave a table's columns by dragging the edges of their headers: a table that
// sizes its columns anew (its rows filled again) gives them back. Columns that stretch with the
// table are the table's own. GUI thread only.

#include <QObject>

#include <functional>
#include <map>

class QTableWidget;

namespace widgets {

class UserColumnWidths : public QObject {
public:
    // Watches the table's header; a child of the table.
    explicit UserColumnWidths(QTableWidget& table);

    // Runs the program's own sizing of the columns, then gives back the widths the user set.
    void Fit(const std::function<void()>& size);
    // Runs the program's sizing and drops the widths the user set (they were for another font).
    void Reset(const std::function<void()>& size);

private:
    void noteResized(int column, int width);

    QTableWidget& table_;
    std::map<int, int> widths_;
    bool sizing_ = false;
};

} // namespace widgets
