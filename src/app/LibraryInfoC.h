#pragma once

// "Library Overview": one grid row per product with its default preset and speaker library and
// its firmware configuration, as the start-up scan found them. It only shows; it has no
// buttons. GUI thread only.

#include <QDialog>

class QTableWidget;

namespace libraries {
class LibraryIndex;
}

namespace app {

class ProportionalTable;

class LibraryInfoC : public QDialog {
public:
    explicit LibraryInfoC(QWidget* parent);

    // The rows of the index; without one (the scan has not finished) the grid is empty.
    void Fill(const libraries::LibraryIndex* index);
    QTableWidget* Grid() const;

private:
    ProportionalTable* grid_;
};

} // namespace app
