#pragma once

// A combo box that makes its popup list when it is first needed. QComboBox makes its popup (a
// list view in a window of its own) at its first font change, and a page's lists each get their
// font once and are seldom opened: most of a list's cost would be a popup nobody sees. A font
// change before the popup exists is only noted, and taken into account when the size hint is
// asked for or the popup opens. GUI thread only.

#include <QComboBox>

namespace widgets {

class LazyPopupComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void showPopup() override;
    bool HasPopup() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyPendingFont() const;

    mutable bool fontPending_ = false;
};

} // namespace widgets
