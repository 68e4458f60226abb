#pragma once

// The pixel editor of a one-bit image that a device keeps in an integer parameter: the
// parameter's values are the packed image (header word, then the rows). Values from the device
// replace the image without publishing; every edit publishes the whole image as a change kept
// in the parameter model only, and the editor's send button publishes it to the device.
// GUI thread only.

#include "guiobj/CBaseT.h"
#include "guiobj/CObjectBase.h"
#include "guiobj/GuiDispatch.h"
#include "widgets/MyDrawControl.h"

#include <memory>
#include <string>

namespace guiobj {

class CMonoBitmapObj : public CBaseT<MyDrawControl>, public GuiDispatch<int>, public CObjectBase0 {
public:
    static constexpr const char* kTypeName = "MONOBITMAP";

    CMonoBitmapObj();

    void SetZoom(float) override {}
    bool Init(int device, const CInit& descriptor) override;
    bool Refresh() override { return RefreshFromHub(); }
    std::unique_ptr<CBase> Clone() const override { return CloneAs(*this); }
    std::string GetTypeName() const override { return kTypeName; }

    int OnGuiDispatch(int device, const model::ObjectO& object, int flags) override;

    const char* GetLabel() const override { return labelText.c_str(); }
    int SetLabel(const char* text) override;
    void SetReadOnly(bool readOnly) override;
    bool IsReadOnly() const { return !editable_; }

    bool publish = true; // edits reach the hub

private:
    void OnEditorChange(int sent);

    std::string labelText;
    bool editable_ = true;
};

} // namespace guiobj
