#include "designer/CaptionedCtrl.h"

namespace designer {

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
