#pragma once

// The tile of an amplifier ("T_Amp") or controller ("T_Controller"): a 19-inch unit drawn with
// its product's picture, a coloured box in the 3D view. Pressed on its body with Ctrl or Alt held
// (or anywhere inside a slot), a drag carries the tile's device key out of the canvas by drag and
// drop. GUI thread only.

#include "designer/DeviceTile.h"

namespace designer {

class AmpCtrl : public DeviceTile {
public:
    enum Kind { Amplifier = 0, Controller = 1 };
    AmpCtrl(model::CDispatchBase* hub, const QImage& picture, int kind);

    int GetKind() const { return kind_; }
    std::string GetTypeText() const override;
    std::unique_ptr<DCtrl> Clone() const override;
    int LoadClassXML(pugi::xml_node child) override;
    void SetGUIParameter(const std::vector<int>& words) override;
    void Draw3D(Scene3D& scene) override;
    bool IsCarriedOffWith(Qt::KeyboardModifiers keys) const override;
    QDrag* NewCarryDrag() override;

protected:
    bool IsAmplifier() const override { return true; }
    void PaintPlain(QPainter& painter) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:

    model::CDispatchBase* hub_;
    int kind_;
};

} // namespace designer
