#pragma once

// An option (a checkable button) painted as a push button: pressed while set, hot under the
// mouse or with the focus, greyed when disabled. Its label is its text with the first image,
// or the second image while set (when there is one). A press takes the keyboard focus.
// GUI thread only.

#include <QAbstractButton>
#include <QIcon>

namespace guiobj {

class FocusableButtonOption : public QAbstractButton {
public:
    // The looks of the button style, in this order.
    enum Look { kNormal = 0, kHot = 1, kPressed = 2, kDisabled = 3 };

    explicit FocusableButtonOption(QWidget* parent = nullptr);

    void SetImages(const QIcon& first, const QIcon& second);
    // The look the button paints now.
    Look CurrentLook() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QIcon secondImage;
};

} // namespace guiobj
