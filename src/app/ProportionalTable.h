#pragma once

// A table whose columns share its width in fixed proportions ("2 10 3 ..."), kept when the
// table is resized. GUI thread only.

#include <QTableWidget>

#include <vector>

namespace app {

class ProportionalTable : public QTableWidget {
public:
    using QTableWidget::QTableWidget;

    void SetRelativeWidths(std::vector<int> widths);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitColumns();

    std::vector<int> widths_;
};

} // namespace app
