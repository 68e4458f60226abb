#pragma once

// A GUI object whose widget is a W: the widget first (the object is itself the widget), then
// its CBase part, then its error mark (whose label is made when first needed). The object owns
// its mark, descriptor and subscriptions, not the GUI objects placed in its widget: the page
// owns every object of the page. GUI thread only.

#include "guiobj/CBase.h"
#include "guiobj/ErrorMark.h"
#include "guiobj/LogPosLayout.h"

#include <QWidget>

namespace guiobj {

template <typename W>
class CBaseT : public W, public CBase {
public:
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
    void SetErrorMark(int flags) { errorMark_.Show(flags); }
    bool IsErrorMarkShown() const { return errorMark_.IsShown(); }
    // The error mark's label, made when first asked for; a Shift right click on it opens the
    // object's error list.
    MyInfoLabel& ErrorLabel() { return errorMark_.Label(); }

    QWidget& GetWidget() override { return *this; }
    const QWidget& GetWidget() const override { return *this; }

private:
    ErrorMark errorMark_{*this, [this] { ShowErrors(); }};
};

} // namespace guiobj
