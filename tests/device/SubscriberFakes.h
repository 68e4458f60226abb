/*
 * Test doubles that keep what a subscriber is handed, so that a test can compare it afterwards.
 * The recorder takes values through OnDispatch, while the table, range and drop list implement
 * view interfaces. Rows, cells, bounds and entries are appended in call order to public vectors;
 * the drop list also keeps its latest value and selection.
 */
#pragma once

// GUI objects as the handler sees them through the hub: a value recorder, a table, a range and a
// drop list. Thread-safe recorders, since values may arrive on any thread.

#include "model/CDispatchObject.h"
#include "model/ObjectT.h"
#include "model/SubscriberViews.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace fakes {

struct Seen {
    uint32_t key;
    int flags;
    int value;
};

class IntRecorder final : public model::CDispatchObject0, public model::CDispatchObject<int> {
public:
    IntRecorder() : model::CDispatchObject<int>(this) {}
    // Dispatch ends here, while mutex_ and seen_ still exist and this OnDispatch is still the
    // active override; in a base destructor it would be too late for both.
    ~IntRecorder() override { StopDispatch(); }
    void OnDispatch(int, model::ObjectO* object, int flags) override
    {
        const auto* ints = dynamic_cast<model::ObjectT<int>*>(object);
        std::lock_guard lock(mutex_);
        // An object that is not of int type, or holds no elements, is still recorded with its key
        // and flags, but with value 0.
        seen_.push_back({object->Key(), flags, ints && !ints->data.empty() ? ints->data.front() : 0});
    }
    std::vector<Seen> Values() const
    {
        // A copy is returned under the lock, so a test can walk it while more values arrive.
        std::lock_guard lock(mutex_);
        return seen_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
};

class FakeTable final : public model::CDispatchObject0, public model::ArrayCtrlView {
public:
    void SetRowValue(int row, int value) override { rows.push_back({row, value}); }
    void SetCellText(int row, int column, const std::string& text) override { cells.push_back({row, column, text}); }
    struct Cell {
        int row;
        int column;
        std::string text;
    };
    std::vector<std::pair<int, int>> rows;
    std::vector<Cell> cells;
};

class FakeRange final : public model::CDispatchObject0, public model::ValueRangeView<int> {
public:
    void SetMax(int value) override { maxima.push_back(value); }
    void SetMin(int value) override { minima.push_back(value); }
    std::vector<int> maxima;
    std::vector<int> minima;
};

class FakeDropList final : public model::CDispatchObject0, public model::DropListView {
public:
    int GetValue() const override { return value; }
    void ClearEntries() override { entries.clear(); }
    void AddEntry(int key, const std::string& text) override { entries.push_back({key, text}); }
    void SetValue(int v, bool select) override
    {
        value = v;
        selected = select;
    }
    // GetValue answers 2 until SetValue is called; clearing the entries does not change it, and
    // SetValue does not check that the value is among them.
    int value = 2;
    bool selected = false;
    std::vector<std::pair<int, std::string>> entries;
};

} // namespace fakes
