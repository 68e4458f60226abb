#pragma once

// The table kinds. The array kind is a list of rows the user picks one of: the picked row is
// the parameter's value; its cells are filled by the device handler. The value table kind shows
// every element of the parameter as a numbered row, and takes no input. Neither shows an error
// mark. GUI thread only.

#include "guiobj/KindBase.h"
#include "model/SubscriberViews.h"

#include <QTableWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace guiobj {

// A table whose columns share its width in proportion to their ratios (1 when not given).
class RatioTable : public QTableWidget {
public:
    explicit RatioTable(QWidget* parent = nullptr);
    void SetColumnRatios(std::vector<int> ratios);
    const std::vector<int>& ColumnRatios() const { return ratios; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void applyRatios();

private:
    std::vector<int> ratios;
};

// The widget of a table kind: its grid, a RatioTable, is made when the widget first shows or when
// the grid is first asked for; until then the widget keeps what the grid is to show. A grid is
// some twenty widgets with its headers and scroll bars, and a device page holds several tables on
// tabs that are seldom opened.
class LazyGrid : public QWidget {
public:
    explicit LazyGrid(QWidget* parent = nullptr);
    ~LazyGrid() override;

    // The grid, made when first asked for.
    RatioTable& Grid();
    bool HasGrid() const { return grid_ != nullptr; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Gives the grid just made what the widget keeps for it.
    virtual void FillGrid(RatioTable& grid) = 0;

private:
    std::unique_ptr<RatioTable> grid_;
};

// The array kind's widget: rows of cells, one of which may be picked.
class MyArrayCtrl : public LazyGrid {
public:
    explicit MyArrayCtrl(QWidget* parent = nullptr) : LazyGrid(parent) {}
    // Empties the table and makes columns x rows empty cells; no row is picked, and nobody is
    // told.
    void ResizeTable(int rows, int columns);
    // Sets one cell, appending rows up to it; a column beyond the last is ignored.
    void SetCellText(int row, int column, const std::string& text);
    void SetColumnRatios(std::vector<int> ratios);
    const std::vector<int>& ColumnRatios() const { return ratios_; }
    void SetRowHeight(int height);
    int RowCount() const { return rows_; }
    int ColumnCount() const { return columns_; }
    // The picked row; -1 for none.
    int PickedRow() const { return picked_; }
    // Picks row (-1: none) as the user's click on it does.
    void PickRow(int row);

protected:
    // A row was picked, by the user or by PickRow, while previous was.
    virtual void OnPicked(int row, int previous) = 0;
    void FillGrid(RatioTable& grid) override;

private:
    void picked(int row);

    int rows_ = 0;
    int columns_ = 0;
    std::map<std::pair<int, int>, QString> cells_;
    std::vector<int> ratios_;
    std::optional<int> rowHeight_;
    int picked_ = -1;
};

// The value table's widget.
class MyGridCtrl : public LazyGrid {
public:
    explicit MyGridCtrl(QWidget* parent = nullptr) : LazyGrid(parent) {}
};

// The value of a table kind's widget, which keeps none: the empty value as T.
template <typename T>
RawOf<T> EmptyTableValue();

// The device handler reaches the int array controls through the hub.
struct NoArrayView {};
template <typename T>
using ArrayViewFor = std::conditional_t<std::is_same_v<T, int>, model::ArrayCtrlView, NoArrayView>;

template <typename T, typename U>
class CArrayCtrlObj : public KindBase<CArrayCtrlObj<T, U>, MyArrayCtrl, T>, public ArrayViewFor<T> {
public:
    static constexpr const char* kTypeName = "ARRAYCTRL";
    using Raw = RawOf<T>;

    bool Init(int device, const CInit& descriptor) override;
    int OnGuiDispatch(int device, const model::ObjectO& object, int flags) override;

    Raw GetValue() const override { return EmptyTableValue<T>(); }
    void SetValue(Raw raw) override { this->PublishToDevice(raw); }
    // The table keeps no value of its own to show.
    void ShowRaw(Raw) {}
    Raw GetMax() const override { return Raw{}; }
    void SetMax(Raw) override {}
    Raw GetMin() const override { return Raw{}; }
    void SetMin(Raw) override {}

    // The device handler's table set-up: rows x columns empty cells; one cell's text.
    void SetRowValue(int rows, int columns) { this->ResizeTable(rows, columns); }
    void SetCellText(int row, int column, const std::string& text) { this->MyArrayCtrl::SetCellText(row, column, text); }

protected:
    // A row picked other than the one before is the new value.
    void OnPicked(int row, int previous) override;
};

// The value table keeps the elements it was last given, so that a grid made later shows them.
template <typename T, typename U>
class CValueTableCtrlOb : public KindBase<CValueTableCtrlOb<T, U>, MyGridCtrl, T> {
public:
    static constexpr const char* kTypeName = "VALUETABLE";
    using Raw = RawOf<T>;

    bool Init(int device, const CInit& descriptor) override;
    // Keeps the elements (at most kMaxArrayRows) and lists them in the grid when it is there.
    int OnGuiDispatch(int device, const model::ObjectO& object, int flags) override;

    Raw GetValue() const override { return EmptyTableValue<T>(); }
    void SetValue(Raw) override {}
    void ShowRaw(Raw) {}
    Raw GetMax() const override { return Raw{}; }
    void SetMax(Raw) override {}
    Raw GetMin() const override { return Raw{}; }
    void SetMin(Raw) override {}

    // The text of one element.
    static QString ElementText(Raw raw);

protected:
    void FillGrid(RatioTable& grid) override;

private:
    // The number and text of every element kept, one row each.
    void showElements(RatioTable& grid) const;

    std::vector<Raw> elements_;
};

SV_EXTERN_KIND(CArrayCtrlObj)
SV_EXTERN_KIND(CValueTableCtrlOb)

} // namespace guiobj
