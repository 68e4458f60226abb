#pragma once

// The frame of a GUI object K over widget W bound to one parameter of element type T: the
// widget, its CBase part and error mark, the receiver of T's dispatch type and the value
// interface, in this order. It refreshes from the hub, copies itself as a K, reports K's type
// name and carries no caption. GUI thread only.

#include "guiobj/CBaseT.h"
#include "guiobj/CObjectBase.h"
#include "guiobj/ElementType.h"
#include "guiobj/GuiDispatch.h"

#include <memory>
#include <string>

namespace guiobj {

template <typename K, typename W, typename T>
class ValueObject : public CBaseT<W>, public GuiDispatch<DispatchOf<T>>, public CObjectBase<T> {
public:
    ValueObject() : GuiDispatch<DispatchOf<T>>(this), CObjectBase<T>(this) {}

    bool Refresh() override { return this->RefreshFromHub(); }
    std::unique_ptr<CBase> Clone() const override { return CloneAs(static_cast<const K&>(*this)); }
    std::string GetTypeName() const override { return K::kTypeName; }

    const char* GetLabel() const override { return nullptr; }
    int SetLabel(const char*) override { return -1; }
};

} // namespace guiobj
