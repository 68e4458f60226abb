#include "guiobj/TableKinds.h"

#include "base/NumberText.h"
#include "guiobj/KindAttributes.h"
#include "guiobj/StrTo.h"

#include <QHeaderView>
#include <QSignalBlocker>

#include <cmath>
#include <limits>
#include <numeric>
#include <sstream>

namespace guiobj {

namespace {

QTableWidgetItem* TextItem(const QString& text)
{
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

MyArrayCtrl::MyArrayCtrl(QWidget* parent) : RatioTable(parent) {}

void MyArrayCtrl::ResizeTable(int rows, int columns)
{
    const QSignalBlocker blocker(this);
    clear();
    setRowCount(0);
    setColumnCount(std::max(columns, 0));
    setHorizontalHeaderLabels(QStringList(columnCount(), QString()));
    setRowCount(std::max(rows, 0));
    setCurrentCell(-1, -1);
    applyRatios();
}

void MyArrayCtrl::SetCellText(int row, int column, const std::string& text)
{
    if (row < 0 || row >= kMaxArrayRows || column < 0 || column >= columnCount())
        return;
    if (rowCount() <= row)
        setRowCount(row + 1);
    setItem(row, column, TextItem(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
}

MyGridCtrl::MyGridCtrl(QWidget* parent) : RatioTable(parent) { setSelectionMode(QAbstractItemView::NoSelection); }

bool MyGridCtrl::SetCell(int row, int column, const QString& text)
{
    if (row < 0 || row >= kMaxArrayRows || column < 0 || column >= columnCount())
        return false;
    if (rowCount() <= row)
        setRowCount(row + 1);
    setItem(row, column, TextItem(text));
    return true;
}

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
CArrayCtrlObj<T, U>::CArrayCtrlObj()
{
    QObject::connect(this, &QTableWidget::currentCellChanged, this,
                     [this](int row, int, int previous, int) { OnCursor(row, previous); });
}

template <typename T, typename U>
void CArrayCtrlObj<T, U>::OnCursor(int row, int previous)
{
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
    if (row >= 0 && row < this->rowCount() && row != this->currentRow())
        this->setCurrentCell(row, 0);
    return 0;
}

template <typename T, typename U>
bool CArrayCtrlObj<T, U>::Init(int device, const CInit& descriptor)
{
    CBase::Init(device, descriptor);
    CObjectBase<T>::InitRange(descriptor, *this);
    this->ResizeTable(SumOfCounts(descriptor, "Rows", kMaxArrayRows), SumOfCounts(descriptor, "Cols", kMaxArrayColumns));
    if (const std::string* text = descriptor.FindParam("ColWidths"))
        this->SetColumnRatios(ReadRatios(*text));
    if (const std::string* text = descriptor.FindParam("RowDefaultHeight")) {
        if (const std::optional<int> height = ReadRowHeight(*text))
            this->verticalHeader()->setDefaultSectionSize(*height);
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
    if (flags & model::DispatchFlag::FullUpdate)
        this->ApplyLimits(*parameter);
    const int count = parameter->GetCount();
    if (count == 0)
        return -1;
    const bool renumber = this->rowCount() != count;
    if (renumber)
        this->setRowCount(0);
    for (int i = 0; i < count; ++i) {
        if (renumber)
            this->SetCell(i, 0, QString::number(i + 1));
        this->SetCell(i, 1, ElementText(static_cast<Raw>(parameter->data[static_cast<size_t>(i)])));
    }
    return 0;
}

template <typename T, typename U>
bool CValueTableCtrlOb<T, U>::Init(int device, const CInit& descriptor)
{
    CBase::Init(device, descriptor);
    CObjectBase<T>::InitRange(descriptor, *this);
    this->clear();
    this->setRowCount(0);
    this->setColumnCount(0);
    this->Refresh();
    this->setColumnCount(2);
    this->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Val")});
    this->SetColumnRatios({1, 5});
    this->update();
    return true;
}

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
