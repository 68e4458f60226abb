#pragma once

// A table whose columns share its width in fixed proportions ("2 10 3 ..."), kept when the
// table is resized, and which tells where between its rows a drop lands. GUI thread only.

#include <QTableWidget>

#include <vector>

namespace app {

class ProportionalTable : public QTableWidget {
public:
    using QTableWidget::QTableWidget;

    void SetRelativeWidths(std::vector<int> widths);

protected:
    void resizeEvent(QResizeEvent* event) override;
    // The row before which a drop at pos (viewport coordinates) lands.
    int RowBefore(QPoint pos) const;

private:
    void fitColumns();

    std::vector<int> widths_;
};

} // namespace app
