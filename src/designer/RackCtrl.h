#pragma once

// The 19-inch rack ("RackCtrl"): a grey frame with a black opening, two rails with two holes per
// height unit and two castor wheels, its name in a caption above it, and a box 1 m deep in the 3D
// view. It moves but is not resized; its height comes from its unit count. GUI thread only.

#include "designer/Caption.h"
#include "designer/DCtrl.h"

namespace designer {

class RackCtrl : public DCtrl {
public:
    explicit RackCtrl(int units, QWidget* parent = nullptr);
    RackCtrl(const rack::ElementState& state, const rack::RackData& data);

    int Units() const { return data_.units; }
    // A rack of the same size, named after this one with "*" appended.
    std::unique_ptr<RackCtrl> Duplicate() const;

    std::string GetTypeText() const override { return std::string(rack::kRackType); }
    std::string GetXML() const override;
    void Attach() override;
    void Draw3D() override;
    std::string GetName() const override { return data_.name; }
    void SetName(const std::string& name) override;
    bool GetShowName() const override { return caption_.IsShown(); }
    void SetShowName(bool on) override { caption_.SetShown(on); }

protected:
    void Updated() override { caption_.Follow(*this); }
    void paintEvent(QPaintEvent* event) override;

private:
    rack::RackData data_;
    Caption caption_;
};

} // namespace designer
