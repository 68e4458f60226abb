#include "guiobj/MyEditDoubleSpin.h"

#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>
#include <limits>

namespace guiobj {

namespace {
constexpr int kSpinWidth = 14;
}

MyEditDouble::MyEditDouble(QWidget* parent) : EditField(parent)
{
    QObject::connect(this, &QLineEdit::textChanged, this, [this] { updateLook(); });
}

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
    if (!ok || std::isnan(value))
        return -std::numeric_limits<double>::infinity();
    return value;
}

void MyEditDouble::SetLook(const Look& newLook)
{
    look = newLook;
    updateLook();
}

void MyEditDouble::focusInEvent(QFocusEvent* event)
{
    EditField::focusInEvent(event);
    updateLook();
}

void MyEditDouble::focusOutEvent(QFocusEvent* event)
{
    EditField::focusOutEvent(event);
    const double value = GetNumber();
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

void MyEditDouble::SetEdges(const std::array<QImage, 4>& images)
{
    edges = images;
    setAttribute(Qt::WA_Hover);
    update();
}

void MyEditDouble::paintEvent(QPaintEvent* event)
{
    EditField::paintEvent(event);
    size_t state = kLookNormal;
    if (!isEnabled() || isReadOnly())
        state = kLookDisabled;
    else if (hasFocus())
        state = kLookPressed;
    else if (underMouse())
        state = kLookHot;
    const QImage& edge = edges[state];
    if (edge.isNull())
        return;
    QPainter painter(this);
    StyleLook look;
    look.image = edge;
    PaintLook(painter, rect(), look);
}

void SpinButton::SetLooks(const StyleLooks& newLooks)
{
    looks = newLooks;
    setAttribute(Qt::WA_Hover);
    update();
}

void SpinButton::paintEvent(QPaintEvent* event)
{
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

void MyEditDouble::updateLook()
{
    QPalette palette = this->palette();
    if (look.text.isValid())
        palette.setColor(QPalette::Text, look.text);
    QColor paper = look.paper;
    if (!isEnabled() || isReadOnly())
        paper = look.disabled;
    else if (hasFocus())
        paper = look.focus;
    else if (!GetData().isValid())
        paper = look.invalid;
    if (paper.isValid()) {
        palette.setColor(QPalette::Base, paper);
        palette.setColor(QPalette::Disabled, QPalette::Base, paper);
    }
    setPalette(palette);
}

MyEditDoubleSpin::MyEditDoubleSpin(QWidget* parent) : MyEditDouble(parent), up(this), down(this)
{
    for (auto [button, arrow] : {std::pair{&up, Qt::UpArrow}, std::pair{&down, Qt::DownArrow}}) {
        button->setArrowType(arrow);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoRepeat(true);
        button->setCursor(Qt::ArrowCursor);
    }
    QObject::connect(&up, &QToolButton::clicked, this, [this] { spinUp(); });
    QObject::connect(&down, &QToolButton::clicked, this, [this] { spinDown(); });
    placeButtons();
}

void MyEditDoubleSpin::ShowSpin(bool show)
{
    spinShown = show;
    placeButtons();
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
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (parentWidget())
            parentWidget()->setFocus();
        else
            clearFocus();
        break;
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
    event->accept();
}

void MyEditDoubleSpin::resizeEvent(QResizeEvent* event)
{
    MyEditDouble::resizeEvent(event);
    placeButtons();
}

void MyEditDoubleSpin::placeButtons()
{
    up.setVisible(spinShown);
    down.setVisible(spinShown);
    QMargins margins = textMargins();
    margins.setRight(spinShown ? kSpinWidth : 0);
    setTextMargins(margins);
    if (!spinShown)
        return;
    const int half = height() / 2;
    up.setGeometry(width() - kSpinWidth, 0, kSpinWidth, half);
    down.setGeometry(width() - kSpinWidth, half, kSpinWidth, height() - half);
}

} // namespace guiobj
