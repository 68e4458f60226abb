/*
 * Builds the overview window once and fills its grid on demand. The constructor sets up a band
 * with the heading above a read-only grid whose columns are fixed by kWidths; Fill then replaces
 * the grid's rows with those of the index it is given. It reads the index during the call and
 * keeps no pointer to it, so a later change in the index shows after another Fill.
 */
#include "app/LibraryInfoC.h"

#include "app/LibraryWidgets.h"
#include "app/ProportionalTable.h"
#include "app/Tr.h"
#include "libraries/LibraryIndex.h"
#include "widgets/LayoutSize.h"

#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include <array>

namespace app {

namespace {
// Relative column widths. The array's size also sets the grid's column count, so the header labels
// and the cells in Fill must keep the same eight entries in the same order.
constexpr std::array<int, 8> kWidths = {2, 10, 3, 10, 3, 10, 3, 10};
// In layout units: the window grows with the standard font.
constexpr QSize kLayoutSize{744, 440};

} // namespace

LibraryInfoC::LibraryInfoC(QWidget* parent) : QDialog(parent)
{
    setObjectName("LibraryInfo");
    setWindowTitle(T("Library Overview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    QFrame* top = LibraryBand(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->addWidget(LibraryHeading(top, "Library Overview", 12));
    layout->addWidget(top);
    QFrame* bottom = LibraryBand(this);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(8, 8, 8, 8);
    grid_ = new ProportionalTable(0, int(kWidths.size()), bottom);
    grid_->SetRelativeWidths({kWidths.begin(), kWidths.end()});
    grid_->SetKeepContentVisible(true);
    grid_->setObjectName("tab");
    grid_->setHorizontalHeaderLabels({T("#"), T("Device Type"), T("Type"), T("Preset Library"), T("Vers."),
                                      T("Speaker Library"), T("Vers."), T("FirmwareVersion")});
    grid_->verticalHeader()->hide();
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setWordWrap(false);
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    bottomLayout->addWidget(grid_);
    layout->addWidget(bottom, 1);
    widgets::SetLayoutSize(*this, kLayoutSize);
}

QTableWidget* LibraryInfoC::Grid() const { return grid_; }

void LibraryInfoC::Fill(const libraries::LibraryIndex* index)
{
    // The rows go first, so a null index leaves the grid empty and a second call leaves no old
    // rows behind.
    grid_->setRowCount(0);
    if (!index)
        return;
    const auto& rows = index->Rows();
    grid_->setRowCount(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i) {
        const libraries::LibraryOverviewRow& row = rows[size_t(i)];
        const QString cells[] = {QString::number(row.index),           QString::fromStdString(row.productName),
                                 QString::number(row.type),            QString::fromStdString(row.presetTitle),
                                 QString::fromStdString(row.presetVersion), QString::fromStdString(row.speakerTitle),
                                 QString::fromStdString(row.speakerVersion), QString::fromStdString(row.firmware)};
        // The table takes ownership of the items, so nothing here deletes them.
        for (int column = 0; column < int(std::size(cells)); ++column)
            grid_->setItem(i, column, new QTableWidgetItem(cells[column]));
    }
    // The column widths depend on the cell texts, so they are fitted after the last item is set.
    grid_->RefitColumns();
    // Measured again with the rows' texts.
    widgets::SetLayoutSize(*this, kLayoutSize);
}

} // namespace app
