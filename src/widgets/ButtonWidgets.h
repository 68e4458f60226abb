#pragma once

// The buttons of device pages. Each paints with the looks it is given (normal, hot, pressed,
// disabled; a look that is not set falls back to the platform's button), its label whole in its
// width (a caption longer in another language in a smaller font), and takes the keyboard focus
// on a left click. GUI thread only.

#include "widgets/StyleLook.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPushButton>

#include <array>

// Text colours of the four looks; an invalid colour keeps the palette's.
using LookInks = std::array<QColor, 4>;

// Which look a button shows: disabled, pressed (or on), hot (mouse over or focus), normal.
int LookIndexOf(const QAbstractButton& button);

// The font a label of width pixels is painted in: font, or where text does not fit it a smaller
// one that holds it, down to three quarters of font's height.
QFont FittedLabelFont(const QFont& font, const QString& text, int width);
// The width a button gives its label: all but a small inset on either side.
int LabelWidthOf(const QAbstractButton& button);
// The width a button needs for its label whole at labelFont, framed as its style frames a
// button's text (without the least width a style gives buttons of short captions).
int LabelNeedOf(const QPushButton& button, const QFont& labelFont);

// A push button; while not editable it ignores the mouse and the keys.
class FocusableButton : public QPushButton {
public:
    explicit FocusableButton(QWidget* parent = nullptr);

    // The button keeps a pointer to looks and inks, which must outlive it (null: none).
    void SetStyle(const StyleLooks* looks, const LookInks* inks);
    void SetEditable(bool on) { editable = on; }
    bool IsEditable() const { return editable; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    const StyleLooks* looks = nullptr;
    const LookInks* inks = nullptr;
    bool editable = true;
};

// A toggle button: on shows the pressed look. Its label is drawn in its own label font, beside
// the on image while on (when there is one), else the off image.
class FocusableButtonOption : public QPushButton {
public:
    explicit FocusableButtonOption(QWidget* parent = nullptr);

    // The option keeps a pointer to looks and inks, which must outlive it.
    void SetStyle(const StyleLooks* looks, const LookInks* inks);
    void SetOffImage(const QImage& image);
    void SetLabelFont(const QFont& font) { labelFont = font; }
    const QFont& LabelFont() const { return labelFont; }
    const QImage& OffImage() const { return offImage; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QFont labelFont;
    QImage offImage;
    QImage onImage;
    const StyleLooks* looks = nullptr;
    const LookInks* inks = nullptr;
};

// An invisible click area over a picture: paints nothing, repeats its click while held.
class ProtectorGlass : public QPushButton {
public:
    explicit ProtectorGlass(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
