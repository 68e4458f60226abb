/*
 * Shows parameters as tables whose contents live in the widget, not in the grid. Setters and
 * dispatches update the kept rows, cells, pick or elements first and touch the grid only when
 * HasGrid says it is there; the first Grid call makes it and has FillGrid copy the kept state in.
 * In the array kind, picks by the user or the device pass through picked to OnPicked, which
 * publishes the row. The value table only receives: OnGuiDispatch stores the elements and
 * showElements lists them.
 */
#include "guiobj/TableKinds.h"

#include "base/NumberText.h"
#include "guiobj/KindAttributes.h"
#include "guiobj/StrTo.h"

#include <QHeaderView>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <sstream>

namespace guiobj {

namespace {

QTableWidgetItem* TextItem(const QString& text)
{
    // The table that receives the item through setItem owns it and deletes it when another item
    // takes its cell.
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

void SetUpTable(QTableWidget& table)
{
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    table.setSelectionMode(QAbstractItemView::SingleSelection);
    table.verticalHeader()->hide();
}

} // namespace

RatioTable::RatioTable(QWidget* parent) : QTableWidget(parent)
{
    SetUpTable(*this);
    // Fixed sections cannot be dragged by the user, so the widths that applyRatios sets hold.
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
}

void RatioTable::SetColumnRatios(std::vector<int> newRatios)
{
    ratios = std::move(newRatios);
    applyRatios();
}

void RatioTable::resizeEvent(QResizeEvent* event)
{
    QTableWidget::resizeEvent(event);
    applyRatios();
}

// Gives each column width * ratio / sum, rounded down, so a few pixels may stay free at the right.
// With ratios {2}, three columns and a viewport of 200, the missing ratios count as 1, the sum is
// 4 and the widths are 100, 50 and 50. A negative ratio counts as 0; when the sum is 0 the widths
// stay as they are. Changing the column count does not call this, so set the ratios after it.
void RatioTable::applyRatios()
{
    const int columns = columnCount();
    const auto ratioOf = [this](int column) {
        return column < static_cast<int>(ratios.size()) ? std::max(ratios[static_cast<size_t>(column)], 0) : 1;
    };
    long long sum = 0;
    for (int column = 0; column < columns; ++column)
        sum += ratioOf(column);
    if (sum <= 0)
        return;
    const long long width = viewport()->width();
    for (int column = 0; column < columns; ++column)
        setColumnWidth(column, static_cast<int>(width * ratioOf(column) / sum));
}

LazyGrid::LazyGrid(QWidget* parent) : QWidget(parent) {}

LazyGrid::~LazyGrid() = default;

RatioTable& LazyGrid::Grid()
{
    if (grid_)
        return *grid_;
    // Stored before FillGrid runs, so that a Grid call from there returns this table instead of
    // making another. FillGrid is pure virtual here, so Grid must not be called from this class's
    // constructor or destructor.
    grid_ = std::make_unique<RatioTable>(this);
    grid_->setGeometry(rect());
    // The grid takes the widget's place in the focus chain.
    setFocusProxy(grid_.get());
    QWidget::setTabOrder(this, grid_.get());
    // A child made after its parent is already visible stays hidden until it is shown explicitly.
    grid_->show();
    FillGrid(*grid_);
    return *grid_;
}

void LazyGrid::showEvent(QShowEvent* event)
{
    Grid();
    QWidget::showEvent(event);
}

void LazyGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (grid_)
        grid_->setGeometry(rect());
}

void MyArrayCtrl::ResizeTable(int rows, int columns)
{
    rows_ = std::max(rows, 0);
    columns_ = std::max(columns, 0);
    cells_.clear();
    picked_ = -1;
    if (!HasGrid())
        return;
    RatioTable& grid = Grid();
    // Removing rows can move the current cell; the blocker keeps that from being reported as a
    // pick.
    const QSignalBlocker blocker(grid);
    grid.clear();
    grid.setRowCount(0);
    grid.setColumnCount(columns_);
    // Empty labels replace the column numbers that Qt shows for missing header items.
    grid.setHorizontalHeaderLabels(QStringList(columns_, QString()));
    grid.setRowCount(rows_);
    grid.setCurrentCell(-1, -1);
    grid.SetColumnRatios(ratios_);
}

void MyArrayCtrl::SetCellText(int row, int column, const std::string& text)
{
    if (row < 0 || row >= kMaxArrayRows || column < 0 || column >= columns_)
        return;
    // Rows grow on demand while columns do not: in a table of 3 rows, text for row 5 makes it 6
    // rows.
    rows_ = std::max(rows_, row + 1);
    QString& cell = cells_[{row, column}];
    cell = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    if (!HasGrid())
        return;
    RatioTable& grid = Grid();
    if (grid.rowCount() < rows_)
        grid.setRowCount(rows_);
    grid.setItem(row, column, TextItem(cell));
}

void MyArrayCtrl::SetColumnRatios(std::vector<int> ratios)
{
    ratios_ = std::move(ratios);
    if (HasGrid())
        Grid().SetColumnRatios(ratios_);
}

void MyArrayCtrl::SetRowHeight(int height)
{
    rowHeight_ = height;
    if (HasGrid())
        Grid().verticalHeader()->setDefaultSectionSize(height);
}

void MyArrayCtrl::PickRow(int row)
{
    // Without a grid the row is checked here as the grid would check it: with 4 rows, both 4 and
    // -7 become -1. Either way OnPicked runs only when the picked row changes.
    if (HasGrid())
        Grid().setCurrentCell(row, 0); // its signal tells
    else if (const int valid = row < rows_ ? std::max(row, -1) : -1; valid != picked_)
        picked(valid);
}

void MyArrayCtrl::picked(int row)
{
    const int previous = picked_;
    // Stored before OnPicked, so that PickedRow already gives the new row there.
    picked_ = row;
    OnPicked(row, previous);
}

// The grid shows what the widget keeps, telling nobody; from then on its picks are the user's.
void MyArrayCtrl::FillGrid(RatioTable& grid)
{
    {
        const QSignalBlocker blocker(grid);
        grid.setColumnCount(columns_);
        grid.setHorizontalHeaderLabels(QStringList(columns_, QString()));
        // The rows and columns must exist before the cells are filled, because setItem ignores a
        // place outside the table.
        grid.setRowCount(rows_);
        for (const auto& [place, text] : cells_)
            grid.setItem(place.first, place.second, TextItem(text));
        if (rowHeight_)
            grid.verticalHeader()->setDefaultSectionSize(*rowHeight_);
        grid.setCurrentCell(picked_, picked_ < 0 ? -1 : 0);
        grid.SetColumnRatios(ratios_);
    }
    // Connected after the filling, so restoring the pick is not taken for a new one. The signal
    // also comes when only the column changes, as from cell (2, 0) to (2, 1); the comparison with
    // picked_ drops those.
    QObject::connect(&grid, &QTableWidget::currentCellChanged, this, [this](int row) {
        if (row != picked_)
            picked(row);
    });
}

// Gives the least int for whole-number raws and minus infinity for float, the values that
// ElementText shows as an empty text and as "?"; char has 0.
template <typename T>
RawOf<T> EmptyTableValue()
{
    if constexpr (std::is_same_v<RawOf<T>, char>)
        return 0;
    else if constexpr (std::is_same_v<RawOf<T>, float>)
        return -std::numeric_limits<float>::infinity();
    else
        return std::numeric_limits<int>::min();
}

// Array kind

template <typename T, typename U>
void CArrayCtrlObj<T, U>::OnPicked(int row, int previous)
{
    // Clearing the pick is a change too: PickRow(-1) after row 2 publishes -1. ResizeTable clears
    // it without coming here.
    if (row != previous)
        SetValue(WholeUnitsToRaw<T>(row));
}

template <typename T, typename U>
int CArrayCtrlObj<T, U>::OnGuiDispatch(int, const model::ObjectO& object, int flags)
{
    const auto* parameter = this->TakeParameter(object, flags);
    if (!parameter || parameter->GetCount() == 0)
        return -1;
    const int row = RawToWholeUnits<T>(static_cast<Raw>(parameter->data[0]));
    // A row outside the table is ignored, yet the dispatch still returns 0. A new row is published
    // back through OnPicked; when the same value arrives again it equals PickedRow, and the
    // exchange ends.
    if (row >= 0 && row < this->RowCount() && row != this->PickedRow())
        this->PickRow(row);
    return 0;
}

template <typename T, typename U>
bool CArrayCtrlObj<T, U>::Init(int device, const CInit& descriptor)
{
    CBase::Init(device, descriptor);
    CObjectBase<T>::InitRange(descriptor, *this);
    // A repeated Init drops the cells and the pick here, but column ratios and row height stay
    // when the descriptor does not give them.
    this->ResizeTable(SumOfCounts(descriptor, "Rows", kMaxArrayRows), SumOfCounts(descriptor, "Cols", kMaxArrayColumns));
    if (const std::string* text = descriptor.FindParam("ColWidths"))
        this->SetColumnRatios(ReadRatios(*text));
    if (const std::string* text = descriptor.FindParam("RowDefaultHeight")) {
        if (const std::optional<int> height = ReadRowHeight(*text))
            this->SetRowHeight(*height);
    }
    this->Refresh();
    return true;
}

// Value table kind

template <typename T, typename U>
QString CValueTableCtrlOb<T, U>::ElementText(Raw raw)
{
    if constexpr (std::is_same_v<Raw, char>) {
        return QString(QLatin1Char(raw));
    } else if constexpr (std::is_same_v<Raw, float>) {
        // Infinity of either sign is shown as unknown.
        if (std::isinf(raw))
            return QStringLiteral("?");
        return QString::fromStdString(base::FormatDouble(raw));
    } else {
        return raw == std::numeric_limits<int>::min() ? QString() : QString::number(raw);
    }
}

template <typename T, typename U>
int CValueTableCtrlOb<T, U>::OnGuiDispatch(int, const model::ObjectO& object, int flags)
{
    const auto* parameter = dynamic_cast<const model::ObjectT<U>*>(&object);
    if (!parameter)
        return -1;
    // Limits are taken before the element count is checked, so a full update without elements
    // still applies them.
    if (flags & model::DispatchFlag::FullUpdate)
        this->ApplyLimits(*parameter);
    const int count = std::min(parameter->GetCount(), kMaxArrayRows);
    if (count <= 0)
        return -1;
    // Reached only with at least one element; an empty parameter returns -1 above and leaves the
    // earlier elements in place.
    elements_.resize(static_cast<size_t>(count));
    for (size_t i = 0; i < elements_.size(); ++i)
        elements_[i] = static_cast<Raw>(parameter->data[i]);
    if (this->HasGrid())
        showElements(this->Grid());
    return 0;
}

template <typename T, typename U>
void CValueTableCtrlOb<T, U>::showElements(RatioTable& grid) const
{
    const int count = static_cast<int>(elements_.size());
    // Rows below this count already carry their number, so only their value is replaced. Going
    // from 3 to 5 elements numbers the rows "4" and "5" and writes all five values.
    const int numbered = grid.rowCount();
    // The rows come in one step: each insertion into a hidden table restarts one of its timers.
    if (numbered != count)
        grid.setRowCount(count);
    for (int i = 0; i < count; ++i) {
        if (i >= numbered)
            grid.setItem(i, 0, TextItem(QString::number(i + 1)));
        grid.setItem(i, 1, TextItem(ElementText(elements_[static_cast<size_t>(i)])));
    }
}

// An empty grid of two titled columns, then the elements kept.
template <typename T, typename U>
void CValueTableCtrlOb<T, U>::FillGrid(RatioTable& grid)
{
    grid.setSelectionMode(QAbstractItemView::NoSelection);
    grid.clear();
    // showElements takes existing rows as numbered, so the row count must be 0 before it runs,
    // also when Init empties a grid already in use.
    grid.setRowCount(0);
    grid.setColumnCount(2);
    grid.setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Val")});
    grid.SetColumnRatios({1, 5});
    showElements(grid);
}

template <typename T, typename U>
bool CValueTableCtrlOb<T, U>::Init(int device, const CInit& descriptor)
{
    CBase::Init(device, descriptor);
    CObjectBase<T>::InitRange(descriptor, *this);
    elements_.clear();
    if (this->HasGrid())
        FillGrid(this->Grid());
    this->Refresh();
    this->update();
    return true;
}

// The header only declares EmptyTableValue while its inline GetValue calls it, so a further value
// type needs a line here or linking fails.
#define SV_EMPTY_TABLE_VALUE(T) template RawOf<T> EmptyTableValue<T>();
SV_EMPTY_TABLE_VALUE(char)
SV_EMPTY_TABLE_VALUE(int)
SV_EMPTY_TABLE_VALUE(float)
SV_EMPTY_TABLE_VALUE(spec_dataobj::gain)
SV_EMPTY_TABLE_VALUE(spec_dataobj::quali)
SV_EMPTY_TABLE_VALUE(spec_dataobj::temp)
SV_EMPTY_TABLE_VALUE(spec_dataobj::voltage)

SV_INSTANTIATE_KIND(CArrayCtrlObj)
SV_INSTANTIATE_KIND(CValueTableCtrlOb)

} // namespace guiobj
