/*
 * Supplies GUI objects that record what they are given, so tests can check values, ranges and
 * captions without real controls. A parameter's value arrives in OnGuiDispatch, which takes over
 * the range on a full update and shows one element. SetValue runs the other way, showing the value
 * first and then publishing it to the device. Both go through display, which keeps the stored
 * value and the label text in step. RegisterTestKinds has to run before pages using these type
 * names are built.
 */
#pragma once

// Stand-in GUI object kinds for the framework's tests: a value label for every element type
// and a plain container, registered under the type names the sample pages use.

#include "guiobj/CBaseT.h"
#include "guiobj/CObjectBase.h"
#include "guiobj/GuiDispatch.h"
#include "guiobj/GuiObjectRegistry.h"
#include "guiobj/GuiTypeNames.h"
#include "guiobj/StrTo.h"
#include "model/DispatchFlags.h"

#include <QLabel>
#include <QSignalBlocker>

#include <string>

namespace guitest {

using guiobj::CBase;
using guiobj::CInit;

inline std::string TestTypeName(int typeId)
{
    switch (typeId) {
    case guiobj::GuiType::Group: return "GROUP";
    case guiobj::GuiType::Slider2: return "SLIDER2";
    case guiobj::GuiType::Meter: return "METER";
    case guiobj::GuiType::Button: return "BUTTON";
    case guiobj::GuiType::Text: return "TEXT";
    case guiobj::GuiType::Label: return "LABEL";
    case guiobj::GuiType::DropList: return "DROPLIST";
    case guiobj::GuiType::Edit: return "EDIT";
    default: return "base";
    }
}

// Shows one element of its parameter as text; counts what it was shown.
template <typename T, typename U>
class TestValueObj : public guiobj::CBaseT<QLabel>,
                     public guiobj::GuiDispatch<U>,
                     public guiobj::CObjectBase<T> {
public:
    using Raw = guiobj::RawOf<T>;

    TestValueObj() : guiobj::GuiDispatch<U>(this), guiobj::CObjectBase<T>(this) {}

    bool Init(int device, const CInit& descriptor) override
    {
        // The base takes the descriptor first. The range and the value list from the descriptor
        // come after Refresh, because a full update overwrites minimum and maximum with the
        // parameter's own limits, and a SetMax in the page would be lost if it were applied
        // earlier.
        CBase::Init(device, descriptor);
        Refresh();
        guiobj::CObjectBase<T>::InitRange(descriptor, *this);
        guiobj::CObjectBase<T>::InitAddVal(descriptor, *this);
        return true;
    }
    bool Refresh() override { return this->RefreshFromHub(); }
    std::unique_ptr<CBase> Clone() const override { return guiobj::CloneAs(*this); }
    std::string GetTypeName() const override { return TestTypeName(init.type); }

    // Returns -1 for an object that does not hold U or has too few elements, and then neither the
    // shown value nor the counters change. The error mark is set even so, and a full update has
    // already taken over the range by the time the element is checked.
    int OnGuiDispatch(int, const model::ObjectO& object, int flags) override
    {
        SetErrorMark(flags);
        const auto* parameter = dynamic_cast<const model::ObjectT<U>*>(&object);
        if (!parameter)
            return -1;
        if (flags & model::DispatchFlag::FullUpdate) {
            SetMin(static_cast<Raw>(parameter->min));
            SetMax(static_cast<Raw>(parameter->max));
        }
        if (!this->HasElement(parameter->GetCount()))
            return -1;
        display(static_cast<Raw>(parameter->data[this->elem]));
        ++updates;
        lastFlags = flags;
        return 0;
    }

    const char* GetLabel() const override { return caption.c_str(); }
    int SetLabel(const char* text) override
    {
        caption = text;
        return 0;
    }
    void SetReadOnly(bool readOnly) override { readOnlySet = readOnly; }
    Raw GetValue() const override { return value; }
    void SetValue(Raw newValue) override
    {
        // Showing the value does not publish it, so a dispatch, which calls display directly,
        // cannot send a value back to the device. The update counter stays as it is here, since it
        // counts dispatches only.
        display(newValue);
        this->PublishToDevice(newValue);
    }
    Raw GetMax() const override { return maximum; }
    void SetMax(Raw v) override { maximum = v; }
    Raw GetMin() const override { return minimum; }
    void SetMin(Raw v) override { minimum = v; }
    void AddVal(Raw v, const char* text) override { values.emplace_back(v, text); }

    Raw value{};
    Raw minimum{};
    Raw maximum{};
    std::string caption;
    bool readOnlySet = false;
    int updates = 0;
    int lastFlags = 0;
    std::vector<std::pair<Raw, std::string>> values;

private:
    void display(Raw newValue)
    {
        value = newValue;
        // Keeps the label's signals quiet while its text changes; the previous state returns when
        // the function ends.
        const QSignalBlocker blocker(this);
        setText(QString::fromStdString(guiobj::ValueToText<T>(newValue)));
    }
};

// A plain container of other objects.
class TestGroup : public guiobj::CBaseT<QWidget> {
public:
    std::unique_ptr<CBase> Clone() const override { return guiobj::CloneAs(*this); }
    std::string GetTypeName() const override { return TestTypeName(init.type); }
};

// The first object of class K below widget, depth first.
template <typename K>
K* FindObjectBelow(QWidget& widget)
{
    // The widget itself is not tested, only what lies below it. A child is checked before its own
    // children, and one that is no widget is not searched further. Without a match the result is
    // null.
    for (QObject* child : widget.children()) {
        if (auto* found = dynamic_cast<K*>(child))
            return found;
        if (auto* plain = qobject_cast<QWidget*>(child))
            if (K* found = FindObjectBelow<K>(*plain))
                return found;
    }
    return nullptr;
}

inline void RegisterTestKinds()
{
    // The registry is reached through Instance, and the GuiPageTest constructor comes here for
    // each test, so the same kinds are registered repeatedly.
    auto& registry = guiobj::GuiObjectRegistry::Instance();
    registry.RegisterForAll(guiobj::GuiType::Group, [] { return std::make_unique<TestGroup>(); });
    for (int type : {guiobj::GuiType::Slider2, guiobj::GuiType::Meter, guiobj::GuiType::Button, guiobj::GuiType::Text,
                     guiobj::GuiType::Label, guiobj::GuiType::DropList, guiobj::GuiType::Edit})
        registry.RegisterTemplate<TestValueObj>(type);
}

} // namespace guitest
