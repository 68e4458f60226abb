#include "designer/CaptionedCtrl.h"

#include "designer/DParentCtrl.h"
#include "rack/ElementData.h"

namespace designer {

namespace {

// The shown rack on the canvas that holds the element's centre, or null.
const DCtrl* RackHolding(const DCtrl& element)
{
    const DParentCtrl* canvas = element.Canvas();
    if (!canvas)
        return nullptr;
    const rack::MetreRect& r = element.Rect();
    const float x = (r.left + r.right) / 2;
    const float y = (r.top + r.bottom) / 2;
    for (const QObject* child : canvas->children()) {
        const auto* other = dynamic_cast<const DCtrl*>(child);
        if (!other || other == &element || other->isHidden() || other->GetTypeText() != rack::kRackType)
            continue;
        const rack::MetreRect& area = other->Rect();
        if (area.left <= x && x <= area.right && area.top <= y && y <= area.bottom)
            return other;
    }
    return nullptr;
}

} // namespace

void CaptionedCtrl::FollowCaption() { caption_.Follow(*this, NamedBesideRack() ? RackHolding(*this) : nullptr); }

void CaptionedCtrl::FollowCaptionsOnCanvas()
{
    if (DParentCtrl* canvas = Canvas())
        for (QObject* child : canvas->children())
            if (auto* element = dynamic_cast<CaptionedCtrl*>(child); element && element != this)
                element->FollowCaption();
}

void CaptionedCtrl::Attach()
{
    caption_.Attach(*this);
    Updated();
}

void CaptionedCtrl::SetName(const std::string& name)
{
    name_ = name;
    caption_.SetText(name);
    setToolTip(QString::fromStdString(name));
    update();
    Updated();
    NameChanged();
}

} // namespace designer
