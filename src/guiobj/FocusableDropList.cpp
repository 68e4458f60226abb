/*
 * Wraps a combo box so that its entries are addressed by integer keys stored as item data. Changes
 * made in code run with signals blocked, so callers are not notified of their own updates, while a
 * user's pick reaches WhenAction through the activated signal.
 */
#include "guiobj/FocusableDropList.h"

#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace guiobj {

FocusableDropList::FocusableDropList(QWidget* parent) : LazyPopupComboBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    QObject::connect(this, &QComboBox::activated, this, [this] {
        if (WhenAction)
            WhenAction();
    });
}

void FocusableDropList::Add(int key, const QString& text)
{
    const QSignalBlocker blocker(this);
    const int shown = currentIndex();
    addItem(text, key);
    setCurrentIndex(shown); // adding to an empty list must not show the new entry
}

void FocusableDropList::ClearList()
{
    const QSignalBlocker blocker(this);
    clear();
}

void FocusableDropList::Remove(int position)
{
    const QSignalBlocker blocker(this);
    removeItem(position);
}

void FocusableDropList::SetShown(int key)
{
    const QSignalBlocker blocker(this);
    // findData gives -1 for an unknown key, which clears the display; of entries with the same key
    // the first is shown.
    setCurrentIndex(findData(key));
}

std::optional<int> FocusableDropList::GetShown() const
{
    if (currentIndex() < 0)
        return std::nullopt;
    return currentData().toInt();
}

// A position outside the list yields 0, which cannot be told from a real key 0.
int FocusableDropList::KeyAt(int position) const { return itemData(position).toInt(); }

void FocusableDropList::HideDropButton(bool hide)
{
    dropHidden = hide;
    setStyleSheet(hide ? QStringLiteral("QComboBox::drop-down { width: 0px; border: none; }") : QString());
}

bool FocusableDropList::onDropButton(const QPoint& point) const
{
    // With the button hidden the whole width counts as display area, so each left press can reach
    // WhenPush.
    if (dropHidden)
        return false;
    QStyleOptionComboBox option;
    initStyleOption(&option);
    return style()->hitTestComplexControl(QStyle::CC_ComboBox, &option, point, this) == QStyle::SC_ComboBoxArrow;
}

void FocusableDropList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        if (!hasFocus())
            setFocus(Qt::MouseFocusReason);
        // The press is consumed here, because passing it on to the combo box would open the list
        // as well.
        if (WhenPush && !onDropButton(event->position().toPoint())) {
            WhenPush();
            event->accept();
            return;
        }
    }
    QComboBox::mousePressEvent(event);
}

} // namespace guiobj
