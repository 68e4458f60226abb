#pragma once

// A GUI object whose widget is a W: the widget first (the object is itself the widget), then
// its CBase part, then its error mark. The object owns its mark, descriptor and subscriptions,
// not the GUI objects placed in its widget: the page owns every object of the page.
// GUI thread only.

#include "guiobj/CBase.h"
#include "guiobj/ErrorMark.h"
#include "guiobj/LogPosLayout.h"
#include "guiobj/MyInfoLabel.h"

#include <QWidget>

namespace guiobj {

template <typename W>
class CBaseT : public W, public CBase {
public:
    CBaseT()
    {
        label.action = [this] { ShowErrors(); };
    }

    int AddChild(CBase* child, int /*context*/) override
    {
        QWidget& widget = child->ApplyPos();
        widget.setParent(this);
        LogPosLayout::Attach(*this);
        LogPosLayout::Place(widget);
        widget.show();
        return 0;
    }

    QWidget& ApplyPos() override
    {
        LogPosLayout::SetLogPos(*this, init.hpos, init.vpos);
        return *this;
    }

    // Shows the error mark while flags hold DispatchFlag::ErrorMark, clears it otherwise.
    void SetErrorMark(int flags) { ShowErrorMark(label, *this, flags); }

    QWidget& GetWidget() override { return *this; }
    const QWidget& GetWidget() const override { return *this; }

    MyInfoLabel label;
};

} // namespace guiobj
