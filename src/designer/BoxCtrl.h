#pragma once

// The tile of a self-powered loudspeaker ("T_Selfpowered"): its picture, the device's own name
// (a rename on the device renames the tile), and in the 3D view a box with the picture on its
// front. GUI thread only.

#include "designer/DeviceTile.h"

namespace designer {

class BoxCtrl : public DeviceTile {
public:
    BoxCtrl(model::CDispatchBase* hub, const QImage& picture);

    std::string GetTypeText() const override { return std::string(rack::kSelfpoweredType); }
    std::unique_ptr<DCtrl> Clone() const override;
    void Draw3D(Scene3D& scene) override;

protected:
    bool IsAmplifier() const override { return false; }
    bool FollowsDeviceName() const override { return true; }
    void PaintPlain(QPainter& painter) override;

private:
    model::CDispatchBase* hub_;
};

} // namespace designer
