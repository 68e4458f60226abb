#pragma once

// An element with a name shown in a caption above it (racks, bitmaps, device and group tiles):
// renaming sets the caption and the tooltip, the caption follows every move, and "Show Name"
// shows or hides it. Device tiles standing in a rack have their caption beside the rack.
// GUI thread only.

#include "designer/Caption.h"
#include "designer/DCtrl.h"

namespace designer {

class CaptionedCtrl : public DCtrl {
public:
    explicit CaptionedCtrl(int deviceKey, QWidget* parent = nullptr) : DCtrl(deviceKey, parent) {}

    void Attach() override;
    std::string GetName() const override { return name_; }
    void SetName(const std::string& name) override;
    bool GetShowName() const override { return caption_.IsShown(); }
    void SetShowName(bool on) override { caption_.SetShown(on); }
    // The caption's label on the canvas (null once the canvas deleted it).
    BeschriftungCtrl* CaptionLabel() const { return caption_.Label(); }
    // Places the caption where it belongs now (a rack moved under or away from the element).
    void FollowCaption();

protected:
    void Updated() override { FollowCaption(); }
    // Whether the element is named beside a rack it stands in (device tiles).
    virtual bool NamedBesideRack() const { return false; }
    // Lets every element on the canvas place its caption again: a rack moved, came or goes.
    void FollowCaptionsOnCanvas();
    // Name and caption of another element.
    void CopyCaptionFrom(const CaptionedCtrl& other) { caption_.CopyFrom(other.caption_); }
    Caption& GetCaption() { return caption_; }

private:
    std::string name_;
    Caption caption_;
};

} // namespace designer
