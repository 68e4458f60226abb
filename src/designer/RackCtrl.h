#pragma once

// The 19-inch rack ("RackCtrl"): a grey frame with a black opening, two rails with two holes per
// height unit and two castor wheels, its name in a caption above it, and a box 1 m deep in the 3D
// view; the devices standing in it are named in free room around it (RackNamePlacer). It moves
// but is not resized; its height comes from its unit count. GUI thread only.

#include "designer/CaptionedCtrl.h"

namespace designer {

class RackCtrl : public CaptionedCtrl {
public:
    explicit RackCtrl(int units, QWidget* parent = nullptr);
    RackCtrl(const rack::ElementState& state, const rack::RackData& data);

    int Units() const { return units_; }
    // A rack of the same size, named after this one with "*" appended.
    std::unique_ptr<RackCtrl> Duplicate() const;

    std::string GetTypeText() const override { return std::string(rack::kRackType); }
    std::string GetXML() const override;
    int LoadClassXML(pugi::xml_node child) override;
    void Draw3D(Scene3D& scene) override;
    // The name is kept within rack::kMaxElementTextBytes.
    void SetName(const std::string& name) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // All the room the names of its devices may take.
    rack::MetreRect NamesArea() const override;

private:
    int units_;
};

} // namespace designer
