#pragma once

// The name label of a rack, bitmap or tile: a text label made a caption and a slave, owned by its
// element but lying on the canvas as an element of its own. It is put on the canvas 1 m wide and
// 0.1 m high, its bottom on the owner's top edge; there the canvas's RackNamePlacer gives it a
// line in free room (above the owner as wide as its text, or beside or below it; a device in a
// rack beside the rack), its text fitted to the line; without any room it is not shown. GUI
// thread only.

#include "designer/BeschriftungCtrl.h"
#include "rack/RackNames.h"

#include <QPointer>

#include <string>

namespace designer {

// The width of a caption above its element.
inline constexpr float kCaptionWidth = 1.0f;

class Caption {
public:
    Caption();
    ~Caption();
    Caption(const Caption&) = delete;
    Caption& operator=(const Caption&) = delete;

    // Puts the caption on the owner's canvas above the owner.
    void Attach(const DCtrl& owner);
    // Keeps the caption above the owner after the owner moved (off the canvas).
    void Follow(const DCtrl& owner);
    // The name on the line given (right aligned left of its owner or rack); hidden when the line
    // is not shown.
    void PlaceInRoom(const rack::NamePlace& place, bool alignRight);
    void SetText(const std::string& text);
    std::string Text() const;
    // Whether the user shows the name (it may still lack room).
    bool IsShown() const { return shown_; }
    void SetShown(bool on);
    // Text and visibility of another caption.
    void CopyFrom(const Caption& other);
    BeschriftungCtrl* Label() const { return label_; }

private:
    void showIfRoom();

    QPointer<BeschriftungCtrl> label_;
    bool shown_ = true;
    bool hasRoom_ = true;
    bool fitted_ = false; // fitted to a line the placer gave
};

} // namespace designer
