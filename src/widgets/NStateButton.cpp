/*
 * Steps through parallel lists of values and states, with the current position in index. Clicks,
 * keys and the wheel go through Step, which wraps around and hands over to SetIndex; that puts the
 * state's text on a child label and its image on the button's icon. Painting uses the given looks
 * where one is set and otherwise leaves the button to QPushButton.
 */
#include "widgets/NStateButton.h"

#include "widgets/SliderStepping.h"

#include "widgets/ButtonWidgets.h"
#include "widgets/FitText.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QWheelEvent>

#include <algorithm>

NStateButton::NStateButton(QWidget* parent) : QPushButton(parent), label(this)
{
    label.setAlignment(Qt::AlignCenter);
    // The label covers the whole button, so it must let the mouse through for clicks to arrive.
    label.setAttribute(Qt::WA_TransparentForMouseEvents);
    label.setGeometry(rect());
    QObject::connect(this, &QPushButton::clicked, this, [this] { OnClicked(); });
}

void NStateButton::Add(const QVariant& value, const QString& text)
{
    AddVal(value, text, QImage());
}

// The returned record stays valid until ClearVals. A change made through it to the current state
// shows after Updated().
NStateButton::State& NStateButton::AddVal(const QVariant& value, const QString& text, const QImage& image)
{
    values.push_back(value);
    states.push_back({text, image, image});
    if (states.size() == 1)
        index = 0;
    fitLabel();
    update();
    return states.back();
}

void NStateButton::ClearVals()
{
    values.clear();
    states.clear();
    update();
}

void NStateButton::SetIndex(int i)
{
    if (states.empty()) {
        label.setText(QString());
        index = -1;
        return;
    }
    index = std::clamp(i, 0, GetCount() - 1);
    const State& state = states[static_cast<size_t>(index)];
    if (!state.image.isNull()) {
        setIcon(QPixmap::fromImage(state.image));
        setIconSize(state.image.size());
    }
    label.setText(state.text);
}

// The first match wins among equal values, and an unknown value leaves the state as it is.
void NStateButton::SetData(const QVariant& value)
{
    const auto found = std::find(values.begin(), values.end(), value);
    if (found != values.end())
        SetIndex(static_cast<int>(found - values.begin()));
}

QVariant NStateButton::GetData() const
{
    // ClearVals leaves index as it was, so it may lie beyond the list here.
    if (index < 0 || index >= GetCount())
        return QVariant();
    return values[static_cast<size_t>(index)];
}

void NStateButton::Updated()
{
    SetIndex(index);
}

void NStateButton::Step(int direction)
{
    const int n = GetCount();
    if (n == 0)
        return;
    // In C++ the remainder of a negative number is negative, so n is added before the second one:
    // from state 0 of 3, a step of -1 gives -1, then 2. An index of -1 counts as 0.
    SetIndex(((std::max(index, 0) + direction) % n + n) % n);
}

void NStateButton::OnClicked()
{
    if (!editable)
        return;
    Step(1);
    // Called after the step, so the handler reads the new state.
    if (WhenAction)
        WhenAction();
}

void NStateButton::keyPressEvent(QKeyEvent* event)
{
    const int direction = widgets::SliderKeyDirection(event->key(), event->modifiers() & Qt::KeypadModifier);
    // Keys without a direction keep their usual effect, such as the space bar's click.
    if (direction == 0) {
        QPushButton::keyPressEvent(event);
        return;
    }
    if (editable)
        Step(direction);
}

void NStateButton::wheelEvent(QWheelEvent* event)
{
    if (editable)
        Step(event->angleDelta().y() > 0 ? 1 : -1);
    // Accepted even when the button is not editable, so that the wheel does not scroll a page
    // around it.
    event->accept();
}

void NStateButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !hasFocus())
        setFocus(Qt::MouseFocusReason);
    QPushButton::mousePressEvent(event);
}

void NStateButton::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    // No layout holds the label, so it is resized by hand, and before the fitting that measures
    // it.
    label.setGeometry(rect());
    fitLabel();
}

void NStateButton::SetFitToBox(bool on)
{
    fitToBox = on;
    fitLabel();
}

void NStateButton::fitLabel()
{
    if (!fitToBox)
        return;
    QStringList texts;
    // All the texts are fitted together, so the font size stays the same from state to state.
    for (const State& state : states)
        texts << state.text;
    label.setFont(widgets::FittingFont(label.font(), texts, label.contentsRect().size()));
}

void NStateButton::SetStyle(const StyleLooks* newLooks)
{
    looks = newLooks;
    update();
}

void NStateButton::paintEvent(QPaintEvent* event)
{
    const auto index = static_cast<size_t>(LookIndexOf(*this));
    if (!looks || !(*looks)[index].IsSet()) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter painter(this);
    PaintLook(painter, rect(), (*looks)[index]);
    if (!icon().isNull()) {
        const QPixmap pixmap = icon().pixmap(iconSize());
        // The pixmap's size is in device pixels: 64 at a ratio of 2 takes up 32 here.
        QRect place(QPoint(0, 0), pixmap.size() / pixmap.devicePixelRatio());
        place.moveCenter(rect().center());
        painter.drawPixmap(place, pixmap);
    }
}
