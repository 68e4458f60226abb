#pragma once

// An element with a name shown in a caption above it (racks, bitmaps, device and group tiles):
// renaming sets the caption and the tooltip, the caption follows every move, and "Show Name"
// shows or hides it. GUI thread only.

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

protected:
    void Updated() override { caption_.Follow(*this); }
    // Name and caption of another element.
    void CopyCaptionFrom(const CaptionedCtrl& other) { caption_.CopyFrom(other.caption_); }
    Caption& GetCaption() { return caption_; }

private:
    std::string name_;
    Caption caption_;
};

} // namespace designer
