/*
 * Drives a label that belongs to one element but is a child widget of the canvas. Attach puts it
 * there above the owner, PlaceInRoom then moves it to the line it is given, and Follow returns it
 * to the plain place above. Visibility has two independent causes, the user's wish and the room
 * found, which showIfRoom joins after each change.
 */
#include "designer/Caption.h"

#include "designer/BeschriftungCtrl.h"
#include "designer/DParentCtrl.h"

namespace designer {

Caption::Caption() : label_(new BeschriftungCtrl)
{
    label_->MakeCaption();
    label_->SetSlave(true);
    label_->hide();
}

// The canvas may have deleted the label as its child; the QPointer is then null and the delete
// does nothing.
Caption::~Caption() { delete label_.data(); }

void Caption::Attach(const DCtrl& owner)
{
    DParentCtrl* canvas = owner.Canvas();
    if (!label_ || !canvas)
        return;
    label_->SetSize(0, 0);
    label_->SetHorz(owner.Rect().left - label_->Rect().left, kCaptionWidth);
    label_->SetVert(owner.Rect().top - rack::kCaptionHeight - label_->Rect().top, rack::kCaptionHeight);
    label_->PlaceByZoom();
    fitted_ = false;
    canvas->AddElement(label_);
    showIfRoom();
}

void Caption::Follow(const DCtrl& owner)
{
    if (!label_ || !label_->parentWidget())
        return;
    label_->SetFitToBox(false);
    // Clearing fitted_ makes the next PlaceInRoom lay the label out even if its line is the same.
    fitted_ = false;
    label_->SetAlignH(rack::kAlignNear);
    label_->SetSize(kCaptionWidth, rack::kCaptionHeight);
    label_->SetPos(owner.Rect().left, owner.Rect().top - rack::kCaptionHeight);
    hasRoom_ = true;
    showIfRoom();
}

void Caption::PlaceInRoom(const rack::NamePlace& place, bool alignRight)
{
    if (!label_ || !label_->parentWidget())
        return;
    hasRoom_ = place.shown;
    const int align = alignRight ? rack::kAlignFar : rack::kAlignNear;
    // A round that leaves the line as it was does not lay the label out again.
    if (hasRoom_ && !(fitted_ && label_->GetAlignH() == align && label_->Rect() == place.rect)) {
        label_->SetFitToBox(true);
        label_->SetAlignH(align);
        label_->SetSize(place.rect.Width(), place.rect.Height());
        label_->SetPos(place.rect.left, place.rect.top);
        fitted_ = true;
    }
    showIfRoom();
}

void Caption::SetText(const std::string& text)
{
    if (label_)
        label_->SetName(text);
}

std::string Caption::Text() const { return label_ ? label_->GetName() : std::string(); }

void Caption::SetShown(bool on)
{
    shown_ = on;
    showIfRoom();
}

void Caption::showIfRoom()
{
    // A label without a parent is left alone, since showing it would open it as a window of its
    // own.
    if (label_ && label_->parentWidget())
        label_->setVisible(shown_ && hasRoom_);
}

void Caption::CopyFrom(const Caption& other)
{
    SetText(other.Text());
    SetShown(other.shown_);
}

} // namespace designer
