#pragma once

// The tab control kind: a tab bar whose pages are the control's children, each under the key
// of its child. The value is the selected tab's key: a value from the device selects the tab
// of that key (and the tabs of every tab bar around it); a tab the user picks is published as
// its key. A selection change that a device value makes is published back once. GUI thread
// only.

#include "guiobj/KindBase.h"
#include "guiobj/TabPages.h"

namespace guiobj {

template <typename T, typename U>
class CTabControlObj : public KindBase<CTabControlObj<T, U>, TabPages, T> {
public:
    static constexpr const char* kTypeName = "TAB";
    using Raw = RawOf<T>;

    CTabControlObj();
    bool Init(int device, const CInit& descriptor) override;
    int AddChild(CBase* child, int context) override;
    // The object always fills the control that holds it.
    QWidget& ApplyPos() override;
    int OnGuiDispatch(int device, const model::ObjectO& object, int flags) override;

    Raw GetValue() const override;
    void SetValue(Raw raw) override;
    Raw GetMax() const override { return GetValue(); }
    void SetMax(Raw) override {}
    Raw GetMin() const override { return GetValue(); }
    void SetMin(Raw) override {}

    // Selects the tab of raw's key and the tabs around it.
    void ShowRaw(Raw raw);

    // Adds page under key (none when a tab has the key already) with a tab of text.
    int AddTab(QWidget& page, const QVariant& key, const QString& text);

private:
    void OnAction();
};

SV_EXTERN_KIND(CTabControlObj)

} // namespace guiobj
