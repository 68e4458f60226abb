#include "designer/Caption.h"

#include "designer/BeschriftungCtrl.h"
#include "designer/DParentCtrl.h"

namespace designer {

namespace {
constexpr float kCaptionWidth = 1.0f;
constexpr float kCaptionHeight = 0.1f;
} // namespace

Caption::Caption() : label_(new BeschriftungCtrl)
{
    label_->MakeCaption();
    label_->SetSlave(true);
    label_->hide();
}

Caption::~Caption() { delete label_.data(); }

void Caption::Attach(const DCtrl& owner)
{
    DParentCtrl* canvas = owner.Canvas();
    if (!label_ || !canvas)
        return;
    label_->SetSize(0, 0);
    label_->SetHorz(owner.Rect().left - label_->Rect().left, kCaptionWidth);
    label_->SetVert(owner.Rect().top - kCaptionHeight - label_->Rect().top, kCaptionHeight);
    label_->PlaceByZoom();
    canvas->AddElement(label_);
    label_->setVisible(shown_);
}

void Caption::Follow(const DCtrl& owner)
{
    if (!label_ || !label_->parentWidget())
        return;
    label_->SetPos(owner.Rect().left, owner.Rect().top - label_->Rect().Height());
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
    if (label_ && label_->parentWidget())
        label_->setVisible(on);
}

void Caption::CopyFrom(const Caption& other)
{
    SetText(other.Text());
    SetShown(other.shown_);
}

} // namespace designer
