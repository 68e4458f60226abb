#pragma once

// What the device handler does with the GUI objects bound to one parameter, which the dispatch
// hub collects for it: table objects, value objects with a range, and drop lists. The GUI
// objects implement these; call them on the GUI thread only.

#include <string>

namespace model {

class ArrayCtrlView {
public:
    virtual ~ArrayCtrlView() = default;
    virtual void SetRowValue(int row, int value) = 0;
    virtual void SetCellText(int row, int column, const std::string& text) = 0;
};

template <typename T>
class ValueRangeView {
public:
    virtual ~ValueRangeView() = default;
    virtual void SetMax(T value) = 0;
    virtual void SetMin(T value) = 0;
    // Steps the control's value down by one step and publishes it like a user change.
    virtual void StepDown() {}
};

class DropListView {
public:
    virtual ~DropListView() = default;
    virtual int GetValue() const = 0;
    // The value shown, or the device's value the list holds while it has no entry for it yet
    // (its entries may come after the value), which a refill shows again.
    virtual int GetHeldValue() const { return GetValue(); }
    virtual void ClearEntries() = 0;
    virtual void AddEntry(int key, const std::string& text) = 0;
    // select: whether setting the value also selects it as a user choice would.
    virtual void SetValue(int value, bool select) = 0;
};

} // namespace model
