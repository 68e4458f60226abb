#include "designer/Caption.h"

#include "designer/BeschriftungCtrl.h"
#include "designer/DParentCtrl.h"
#include "rack/ElementData.h"

#include <algorithm>

namespace designer {

namespace {
constexpr float kCaptionWidth = 1.0f;
constexpr float kCaptionHeight = 0.1f;
constexpr float kBesideRackGap = 0.02f;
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

void Caption::Follow(const DCtrl& owner, const DCtrl* rack)
{
    if (!label_ || !label_->parentWidget())
        return;
    label_->SetFitToHeight(rack != nullptr);
    if (rack) {
        // One height unit at most, centred on the device: the names of a rack read as one column.
        const float height = std::min(owner.Rect().Height(), static_cast<float>(rack::kRackUnit));
        label_->SetSize(kCaptionWidth, height);
        label_->SetPos(rack->Rect().right + kBesideRackGap, owner.Rect().top + (owner.Rect().Height() - height) / 2);
    } else {
        label_->SetSize(kCaptionWidth, kCaptionHeight);
        label_->SetPos(owner.Rect().left, owner.Rect().top - kCaptionHeight);
    }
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
