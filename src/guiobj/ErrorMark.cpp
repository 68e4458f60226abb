/*
 * Shows or clears a small warning label in the corner of a widget, following a flag. Show creates
 * the label through Label on first need and afterwards reuses it.
 */
#include "guiobj/ErrorMark.h"

#include "guiobj/ImageCache.h"
#include "guiobj/MyInfoLabel.h"
#include "model/DispatchFlags.h"

#include <QPixmap>

namespace guiobj {

ErrorMark::ErrorMark(QWidget& owner, std::function<void()> action) : owner_(owner), action_(std::move(action)) {}

// Defined here because the header only declares MyInfoLabel, and unique_ptr needs the complete
// type to delete it.
ErrorMark::~ErrorMark() = default;

MyInfoLabel& ErrorMark::Label()
{
    if (!label_) {
        // The label is also a Qt child of the owner, so this object must be destroyed before the
        // owner's QWidget base deletes its children.
        label_ = std::make_unique<MyInfoLabel>(&owner_);
        label_->hide();
        label_->action = action_;
    }
    return *label_;
}

void ErrorMark::Show(int flags)
{
    if (!(flags & model::DispatchFlag::ErrorMark)) {
        if (!label_)
            return; // never shown: nothing to clear
        label_->clear();
        label_->setAttribute(Qt::WA_TransparentForMouseEvents, true);
        label_->hide();
        return;
    }
    MyInfoLabel& label = Label();
    const QImage* image = GetCachedImage(kErrorMarkImage);
    if (image && !image->isNull())
        label.setPixmap(QPixmap::fromImage(*image));
    else
        label.setText(QStringLiteral("ERR"));
    label.setAttribute(Qt::WA_TransparentForMouseEvents, false);
    label.adjustSize();
    // The size must be adjusted first, as the position depends on it: an owner 100 wide and a
    // label 16 wide give x = 84, and a narrower owner gives 0.
    label.move(std::max(0, owner_.width() - label.width()), 0);
    label.raise();
    label.show();
}

bool ErrorMark::IsShown() const
{
    // A label may exist without content, since Label creates it empty and Show clears it.
    return label_ && (!label_->text().isEmpty() || !label_->pixmap().isNull());
}

} // namespace guiobj
