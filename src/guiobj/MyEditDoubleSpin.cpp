/*
 * Implements the numeric field in two layers plus its button class. MyEditDouble recolours itself
 * on text, focus and enable changes, and on losing focus it checks an edited value, clamps it and
 * calls WhenCommit. MyEditDoubleSpin routes buttons, arrow keys and wheel into spinUp and
 * spinDown, which only call the owner's callbacks; the field does no stepping itself. Changes of
 * size, frame insets or spin visibility go through placeButtons, which sets button geometry and
 * text margins together.
 */
#include "guiobj/MyEditDoubleSpin.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>

namespace guiobj {

namespace {
constexpr int kSpinNarrow = 10;  // a button's width when three quarters of the height are less
constexpr int kSpinOverlap = 2;  // pixels by which each button covers the text area
constexpr int kSpinGrowth = 17;  // most the buttons add to the preferred width
} // namespace

MyEditDouble::MyEditDouble(QWidget* parent) : EditField(parent)
{
    QObject::connect(this, &QLineEdit::textChanged, this, [this] { updateLook(); });
}

// Only stores the limits: a value already shown is not clamped until the user edits it and leaves
// the field.
void MyEditDouble::MinMax(double min, double max)
{
    minimum = min;
    maximum = max;
    update();
}

double MyEditDouble::GetNumber() const
{
    const QVariant data = GetData();
    bool ok = false;
    const double value = data.isValid() ? data.toDouble(&ok) : 0.0;
    // NaN has to be caught here, since it compares false with both limits and would slip through
    // the clamping in focusOutEvent.
    if (!ok || std::isnan(value))
        return -std::numeric_limits<double>::infinity();
    return value;
}

void MyEditDouble::SetLook(const Look& newLook)
{
    look = newLook;
    // Makes Qt repaint the widget when the mouse enters or leaves, which a hover look depends on.
    setAttribute(Qt::WA_Hover);
    updateLook();
    update();
}

void MyEditDouble::focusInEvent(QFocusEvent* event)
{
    EditField::focusInEvent(event);
    updateLook();
}

void MyEditDouble::focusOutEvent(QFocusEvent* event)
{
    EditField::focusOutEvent(event);
    updateLook();
    // Leaving a field the user did not change writes nothing: the shown text is rounded, and
    // writing it back would change the device. Focus also leaves when the window is deactivated
    // or the page hidden.
    if (!IsEditedByUser())
        return;
    const double value = GetNumber();
    if (std::isinf(value) && value < 0) {
        // A text that reads as no value (empty, no number, an octet above 255) writes nothing.
        RestoreShown();
        updateLook();
        return;
    }
    // With limits -10 and 10, a typed 25 becomes 10. The clamped value is set before WhenCommit
    // runs, so the callback reads the value within the limits.
    if (minimum > value)
        SetData(QVariant(minimum));
    else if (value > maximum)
        SetData(QVariant(maximum));
    updateLook();
    if (WhenCommit)
        WhenCommit();
}

void MyEditDouble::changeEvent(QEvent* event)
{
    EditField::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        updateLook();
}

void MyEditDouble::paintEvent(QPaintEvent* event)
{
    EditField::paintEvent(event);
    // Painted after the base class so that the edge lies on top of the field.
    look.PaintEdge(*this);
}

void SpinButton::SetLooks(const StyleLooks& newLooks)
{
    looks = newLooks;
    setAttribute(Qt::WA_Hover);
    update();
}

void SpinButton::paintEvent(QPaintEvent* event)
{
    // Disabled wins over pressed, and pressed over hot. A state whose look is unset falls back to
    // the plain tool button.
    size_t state = kLookNormal;
    if (!isEnabled())
        state = kLookDisabled;
    else if (isDown())
        state = kLookPressed;
    else if (underMouse())
        state = kLookHot;
    if (!looks[state].IsSet()) {
        QToolButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    PaintLook(painter, rect(), looks[state]);
}

void MyEditDouble::updateLook() { look.ApplyColors(*this, !GetData().isValid()); }

MyEditDoubleSpin::MyEditDoubleSpin(QWidget* parent) : MyEditDouble(parent) {}

// spin_ is destroyed before the QWidget base deletes its remaining children. The buttons leave the
// parent's child list as they go, so Qt does not delete them a second time.
MyEditDoubleSpin::~MyEditDoubleSpin() = default;

MyEditDoubleSpin::SpinButtons& MyEditDoubleSpin::buttons()
{
    if (spin_)
        return *spin_;
    // Must be set before placeButtons is called below, which would otherwise call back into this
    // method without end.
    spin_ = std::make_unique<SpinButtons>(this);
    for (auto [button, arrow] : {std::pair{&spin_->up, Qt::UpArrow}, std::pair{&spin_->down, Qt::DownArrow}}) {
        button->setArrowType(arrow);
        // A click leaves the keyboard focus in the field, so stepping does not trigger the commit
        // in focusOutEvent.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setCursor(Qt::ArrowCursor);
        // Applies what SetSpinEnabled recorded before the buttons existed.
        button->setEnabled(spinEnabled);
    }
    QObject::connect(&spin_->up, &QToolButton::clicked, this, [this] { spinUp(); });
    QObject::connect(&spin_->down, &QToolButton::clicked, this, [this] { spinDown(); });
    placeButtons();
    return *spin_;
}

// The spin counts as shown from the start and a resize creates the buttons, so a field that should
// never make them needs ShowSpin(false) before its first resize.
void MyEditDoubleSpin::ShowSpin(bool show)
{
    spinShown = show;
    placeButtons();
}

void MyEditDoubleSpin::SetSpinEnabled(bool enabled)
{
    spinEnabled = enabled;
    if (spin_) {
        spin_->up.setEnabled(enabled);
        spin_->down.setEnabled(enabled);
    }
}

void MyEditDoubleSpin::spinUp()
{
    if (WhenSpinUp)
        WhenSpinUp();
}

void MyEditDoubleSpin::spinDown()
{
    if (WhenSpinDown)
        WhenSpinDown();
}

void MyEditDoubleSpin::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up:
        setFocus();
        spinUp();
        return;
    case Qt::Key_Down:
        setFocus();
        spinDown();
        return;
    default:
        break;
    }
    MyEditDouble::keyPressEvent(event);
}

void MyEditDoubleSpin::wheelEvent(QWheelEvent* event)
{
    if (event->angleDelta().y() < 0)
        spinDown();
    else
        spinUp();
    // Keeps the event from passing on to a parent, such as a scroll area that would scroll the
    // page as well.
    event->accept();
}

void MyEditDoubleSpin::resizeEvent(QResizeEvent* event)
{
    MyEditDouble::resizeEvent(event);
    placeButtons();
}

QSize MyEditDoubleSpin::sizeHint() const
{
    QSize size = MyEditDouble::sizeHint();
    // A preferred width of 100 grows to 117, one of 20 only to 30.
    if (spinShown)
        size.rwidth() += std::min(size.width() / 2, kSpinGrowth);
    return size;
}

// For 100 by 20 pixels the side is 15: down covers x 0 to 14, up starts at x 87, and the margin is
// 13. At height 12, three quarters give 9, so the narrow width of 10 is used; a field narrower
// than 20 lowers that floor to half its width.
MyEditDoubleSpin::SpinPlacement MyEditDoubleSpin::PlaceSpin(int width, int height)
{
    const int narrow = std::min(width / 2, kSpinNarrow);
    const float threeQuarters = 0.75f * static_cast<float>(height);
    const int side = threeQuarters <= static_cast<float>(narrow) ? narrow : static_cast<int>(threeQuarters);
    if (side <= 0)
        return {QRect(), QRect(), 0};
    // Each button reaches 2 pixels into the text area.
    return {QRect(width - side + kSpinOverlap, 0, side, height), QRect(0, 0, side, height), side - kSpinOverlap};
}

void MyEditDoubleSpin::SetFrameInsets(const QMargins& insets)
{
    frameInsets = insets;
    placeButtons();
}

void MyEditDoubleSpin::placeButtons()
{
    if (spinShown && !spin_) {
        // Creating the buttons calls placeButtons again with spin_ set, and that inner call does
        // the work below.
        buttons(); // places them
        return;
    }
    if (spin_) {
        spin_->up.setVisible(spinShown);
        spin_->down.setVisible(spinShown);
    }
    const QRect area = rect().marginsRemoved(frameInsets);
    const SpinPlacement placement = PlaceSpin(area.width(), area.height());
    // Past this check spin_ is set, because a shown spin without buttons has already returned
    // above.
    if (!spinShown || placement.margin <= 0) {
        keepTextClear(frameInsets);
        return;
    }
    // PlaceSpin counts from the corner of the inset area, so its rectangles are shifted to the
    // field's own coordinates.
    spin_->up.setGeometry(placement.up.translated(area.topLeft()));
    spin_->down.setGeometry(placement.down.translated(area.topLeft()));
    keepTextClear(frameInsets + QMargins(placement.margin, 0, placement.margin, 0));
}

// Only a change: new margins ask the parent to lay out again, through the event queue.
void MyEditDoubleSpin::keepTextClear(const QMargins& margins)
{
    if (textMargins() != margins)
        setTextMargins(margins);
}

} // namespace guiobj
