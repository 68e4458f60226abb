#pragma once

// An element with a name shown in a caption (racks, bitmaps, device and group tiles): renaming
// sets the caption and the tooltip, and "Show Name" shows or hides it. On the canvas the caption
// stands in free room above the element, or beside or below it where the room above is taken;
// device tiles standing in a rack are named in free room around the rack. Each change of an
// element tells the canvas's RackNamePlacer where it was and where it is now, so that the names
// and captions around it find their room again. GUI thread only.

#include "designer/Caption.h"
#include "designer/DCtrl.h"

#include <optional>

namespace designer {

class CaptionedCtrl : public DCtrl {
public:
    explicit CaptionedCtrl(int deviceKey, QWidget* parent = nullptr) : DCtrl(deviceKey, parent) {}
    // The racks around the place it leaves find their room again.
    ~CaptionedCtrl() override;

    void Attach() override;
    std::string GetName() const override { return name_; }
    void SetName(const std::string& name) override;
    bool GetShowName() const override { return caption_.IsShown(); }
    // Shows or hides the caption and runs the update handling: the names around find their room.
    void SetShowName(bool on) override;
    // The caption's label on the canvas (null once the canvas deleted it).
    BeschriftungCtrl* CaptionLabel() const { return caption_.Label(); }
    // Whether the element is named beside a rack it stands in (device tiles).
    virtual bool NamedBesideRack() const { return false; }
    // The caption on the line that the placer gives it.
    void PlaceCaption(const rack::NamePlace& place, rack::NameSide side)
    {
        caption_.PlaceInRoom(place, side == rack::NameSide::Left);
    }

protected:
    void Updated() override;
    // Where the element may decide where names go: itself and all the room its caption may take
    // (a rack: and all the room its devices' names may take).
    virtual rack::MetreRect NamesArea() const;
    // Name and caption of another element.
    void CopyCaptionFrom(const CaptionedCtrl& other) { caption_.CopyFrom(other.caption_); }
    Caption& GetCaption() { return caption_; }

private:
    std::string name_;
    Caption caption_;
    std::optional<rack::MetreRect> told_; // the area last told to the placer
};

} // namespace designer
