#pragma once

// A static picture of a device page (a logo, a block diagram) loaded through the image cache
// from the file the control names. It shows no value and writes nothing; without a picture it
// shows "img n/a". With scaling enabled the page's zoom stretches the picture. GUI thread only.

#include "guiobj/CBaseT.h"
#include "guiobj/CObjectBase.h"

#include <QImage>

#include <memory>
#include <string>

namespace guiobj {

class CImageObj : public CBaseT<QWidget>, public CObjectBase0 {
public:
    static constexpr const char* kTypeName = "IMAGE";

    CImageObj() : CObjectBase0(this) {}

    // Takes the new zoom; it shows at the next repaint.
    void SetZoom(float factor) override { zoom = factor; }
    bool Init(int device, const CInit& descriptor) override;
    bool Refresh() override { return true; }
    std::unique_ptr<CBase> Clone() const override { return CloneAs(*this); }
    std::string GetTypeName() const override { return kTypeName; }

    const char* GetLabel() const override { return nullptr; }
    int SetLabel(const char*) override { return 0; }

    // Where the picture is drawn; empty when there is none to draw.
    QRect DrawnRect() const;
    const QImage* GetImage() const { return image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string path;
    const QImage* image = nullptr; // owned by the image cache
    float zoom = 1.0f;
    bool scaled = true;
};

} // namespace guiobj
