#pragma once

// The table kinds. The array kind is a list of rows the user picks one of: the picked row is
// the parameter's value; its cells are filled by the device handler. The value table kind shows
// every element of the parameter as a numbered row, and takes no input. Neither shows an error
// mark. GUI thread only.

#include "guiobj/KindBase.h"
#include "model/SubscriberViews.h"

#include <QTableWidget>

#include <string>
#include <type_traits>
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

class MyArrayCtrl : public RatioTable {
public:
    explicit MyArrayCtrl(QWidget* parent = nullptr);
    // Empties the table (without raising the selection handler) and makes columns x rows
    // empty cells.
    void ResizeTable(int rows, int columns);
    // Sets one cell, appending rows up to it; a column beyond the last is ignored.
    void SetCellText(int row, int column, const std::string& text);
};

class MyGridCtrl : public RatioTable {
public:
    explicit MyGridCtrl(QWidget* parent = nullptr);
    // Sets one cell, appending rows up to it; false (and nothing set) beyond the last column.
    bool SetCell(int row, int column, const QString& text);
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

    CArrayCtrlObj();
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

private:
    void OnCursor(int row, int previous);
};

template <typename T, typename U>
class CValueTableCtrlOb : public KindBase<CValueTableCtrlOb<T, U>, MyGridCtrl, T> {
public:
    static constexpr const char* kTypeName = "VALUETABLE";
    using Raw = RawOf<T>;

    bool Init(int device, const CInit& descriptor) override;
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
};

SV_EXTERN_KIND(CArrayCtrlObj)
SV_EXTERN_KIND(CValueTableCtrlOb)

} // namespace guiobj
