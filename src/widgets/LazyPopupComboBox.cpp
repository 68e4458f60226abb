#include "widgets/LazyPopupComboBox.h"

#include <QAbstractItemView>
#include <QEvent>

namespace widgets {

bool LazyPopupComboBox::HasPopup() const { return findChild<QAbstractItemView*>() != nullptr; }

QSize LazyPopupComboBox::sizeHint() const
{
    applyPendingFont();
    return QComboBox::sizeHint();
}

QSize LazyPopupComboBox::minimumSizeHint() const
{
    applyPendingFont();
    return QComboBox::minimumSizeHint();
}

void LazyPopupComboBox::showPopup()
{
    applyPendingFont();
    QComboBox::showPopup();
}

void LazyPopupComboBox::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange && !HasPopup()) {
        fontPending_ = true;
        QWidget::changeEvent(event);
        return;
    }
    QComboBox::changeEvent(event);
}

// The combo box's own handling of the change: it gives the popup the font and forgets the size
// hints it worked out with the old one.
void LazyPopupComboBox::applyPendingFont() const
{
    if (!fontPending_)
        return;
    fontPending_ = false;
    QEvent change(QEvent::FontChange);
    const_cast<LazyPopupComboBox*>(this)->QComboBox::changeEvent(&change);
}

} // namespace widgets
