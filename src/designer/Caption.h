#pragma once

// The name label above a rack, bitmap or tile: a text label made a caption and a slave, owned by
// its element but lying on the canvas as an element of its own, 1 m wide and 0.1 m high, its
// bottom on the owner's top edge. A device standing in a rack is named beside the rack instead,
// level with the device and at most one height unit high, so that the names of stacked devices
// cover neither each other nor the devices. GUI thread only.

#include "designer/BeschriftungCtrl.h"

#include <QPointer>

#include <string>

namespace designer {

class Caption {
public:
    Caption();
    ~Caption();
    Caption(const Caption&) = delete;
    Caption& operator=(const Caption&) = delete;

    // Puts the caption on the owner's canvas above the owner.
    void Attach(const DCtrl& owner);
    // Keeps the caption above the owner after the owner moved, or beside the rack that holds it.
    void Follow(const DCtrl& owner, const DCtrl* rack = nullptr);
    void SetText(const std::string& text);
    std::string Text() const;
    bool IsShown() const { return shown_; }
    void SetShown(bool on);
    // Text and visibility of another caption.
    void CopyFrom(const Caption& other);
    BeschriftungCtrl* Label() const { return label_; }

private:
    QPointer<BeschriftungCtrl> label_;
    bool shown_ = true;
};

} // namespace designer
