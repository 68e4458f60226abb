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
    // Columns keep at least the width their title and their shown cells need; the wider
    // columns give up the room for it, in proportion to what they have beyond their need. The
    // table then asks its layout for at least the width of every column's need.
    void SetKeepContentVisible(bool keep);
    // Fits the columns again (after the rows changed).
    void RefitColumns();
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    // Another font (the screen scale) gives the titles and cells other needs.
    void changeEvent(QEvent* event) override;
    // A scroll bar that comes or goes changes the width the columns share.
    bool viewportEvent(QEvent* event) override;
    // The row before which a drop at pos (viewport coordinates) lands.
    int RowBefore(QPoint pos) const;

private:
    void fitColumns();
    void keepContent(std::vector<int>& widths) const;
    // The width a shown column needs at a given width: its title, and its cells while short.
    int neededWidth(int column, int width) const;

    std::vector<int> widths_;
    bool keepContent_ = false;
};

} // namespace app
