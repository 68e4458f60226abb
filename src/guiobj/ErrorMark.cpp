#include "guiobj/ErrorMark.h"

#include "guiobj/ImageCache.h"
#include "guiobj/MyInfoLabel.h"
#include "model/DispatchFlags.h"

#include <QPixmap>

namespace guiobj {

void ShowErrorMark(MyInfoLabel& label, QWidget& owner, int flags)
{
    if (!(flags & model::DispatchFlag::ErrorMark)) {
        label.clear();
        label.setAttribute(Qt::WA_TransparentForMouseEvents, true);
        label.hide();
        return;
    }
    const QImage* image = GetCachedImage(kErrorMarkImage);
    if (image && !image->isNull())
        label.setPixmap(QPixmap::fromImage(*image));
    else
        label.setText(QStringLiteral("ERR"));
    label.setAttribute(Qt::WA_TransparentForMouseEvents, false);
    if (label.parentWidget() != &owner)
        label.setParent(&owner);
    label.adjustSize();
    label.move(std::max(0, owner.width() - label.width()), 0);
    label.raise();
    label.show();
}

bool IsErrorMarkShown(const MyInfoLabel& label) { return !label.text().isEmpty() || !label.pixmap().isNull(); }

} // namespace guiobj
