#pragma once

// The numeric edit field of device pages: an EditField with a value range that it enforces
// when it loses the keyboard focus after the user changed its text (then it calls WhenCommit;
// an untouched field or a text that reads as no number commits nothing), colours for its states, and
// spin buttons (decrement at the left edge, increment at the right) that the arrow keys and
// the mouse wheel also run.
// GUI thread only.

#include "guiobj/EditField.h"
#include "guiobj/EditLook.h"
#include "guiobj/FrameUnit.h"
#include "widgets/StyleLook.h"

#include <QColor>
#include <QImage>
#include <QToolButton>

#include <array>
#include <functional>
#include <memory>

namespace guiobj {

class MyEditDouble : public EditField {
public:
    using Look = EditLook;

    explicit MyEditDouble(QWidget* parent = nullptr);

    void MinMax(double min, double max);
    double GetMin() const { return minimum; }
    double GetMax() const { return maximum; }
    // The value as a number; an empty text or one that reads as no number gives minus
    // infinity, which lies below every minimum.
    double GetNumber() const;
    // Colours and edge images of the field's states.
    void SetLook(const Look& look);
    const Look& GetLook() const { return look; }

    std::function<void()> WhenCommit;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void updateLook();

private:
    double minimum = -1e307;
    double maximum = 1e307;
    Look look;
};

// A spin button that paints with its looks where they are set, else as a tool button.
class SpinButton : public QToolButton {
public:
    using QToolButton::QToolButton;
    void SetLooks(const StyleLooks& newLooks);
    const StyleLooks& GetLooks() const { return looks; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StyleLooks looks;
};

// A unit list framed into the field (FrameUnit) narrows the area the buttons and the text share.
// The buttons are made when the spin is first shown or a button asked for: most fields of a page
// show no spin.
class MyEditDoubleSpin : public MyEditDouble, public FrameInsetHost {
public:
    explicit MyEditDoubleSpin(QWidget* parent = nullptr);
    ~MyEditDoubleSpin() override;

    // Where the buttons go in a widget of that size: decrement at the left edge, increment at
    // the right edge, each three quarters of the height wide (at least the narrow width), and
    // the text margin on either side.
    struct SpinPlacement {
        QRect up;
        QRect down;
        int margin = 0;
    };
    static SpinPlacement PlaceSpin(int width, int height);

    void ShowSpin(bool show);
    void SetSpinEnabled(bool enabled);
    void SetFrameInsets(const QMargins& insets) override;
    QSize sizeHint() const override;
    bool IsSpinShown() const { return spinShown; }
    SpinButton& UpButton() { return buttons().up; }
    SpinButton& DownButton() { return buttons().down; }
    bool HasSpinButtons() const { return spin_ != nullptr; }

    std::function<void()> WhenSpinUp;
    std::function<void()> WhenSpinDown;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct SpinButtons {
        explicit SpinButtons(QWidget* field) : up(field), down(field) {}
        SpinButton up;
        SpinButton down;
    };

    SpinButtons& buttons();
    void placeButtons();
    void keepTextClear(const QMargins& margins);
    void spinUp();
    void spinDown();

    std::unique_ptr<SpinButtons> spin_;
    bool spinShown = true;
    bool spinEnabled = true;
    QMargins frameInsets;
};

} // namespace guiobj
