/*
 * Keeps an element's caption and the names around it up to date. Changes end in Updated, which
 * reports the area last told and the present one to the canvas's placer; off the canvas the
 * caption just follows its owner.
 */
#include "designer/CaptionedCtrl.h"

#include "designer/DParentCtrl.h"
#include "designer/RackNamePlacer.h"

namespace designer {

CaptionedCtrl::~CaptionedCtrl()
{
    DParentCtrl* canvas = Canvas();
    if (!canvas || !told_)
        return;
    // Both are hidden first, so that neither still shows when the placer hears of the change.
    hide();
    if (BeschriftungCtrl* label = CaptionLabel())
        label->hide();
    canvas->RackNames().Changed(*told_);
}

void CaptionedCtrl::Attach()
{
    caption_.Attach(*this);
    Updated();
}

void CaptionedCtrl::Updated()
{
    DParentCtrl* canvas = Canvas();
    if (!canvas) {
        caption_.Follow(*this);
        return;
    }
    const rack::MetreRect now = NamesArea();
    {
        // Where it was and where it is now: the names around both find their place in one round.
        const RackNamePlacer::Batch batch(canvas->RackNames());
        if (told_ && !(*told_ == now))
            canvas->RackNames().Changed(*told_);
        canvas->RackNames().Changed(now);
    }
    told_ = now;
}

rack::MetreRect CaptionedCtrl::NamesArea() const
{
    const BeschriftungCtrl* label = CaptionLabel();
    const rack::MetreRect area = rack::CaptionReach({Rect(), label ? label->NameAspect() : 0.0f});
    // The label may stand beyond the computed reach, so its present place is added.
    return label && label->parentWidget() ? rack::Union(area, label->Rect()) : area;
}

void CaptionedCtrl::SetShowName(bool on)
{
    caption_.SetShown(on);
    Updated();
}

void CaptionedCtrl::SetName(const std::string& name)
{
    name_ = name;
    // The caption takes the text before Updated runs, because NamesArea reads the label's aspect.
    caption_.SetText(name);
    setToolTip(QString::fromStdString(name));
    update();
    Updated();
    NameChanged();
}

} // namespace designer
