#include "designer/TypedField.h"

#include "rack/TypedNumber.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace designer {

template <typename SpinBox>
TypedField<SpinBox>::TypedField(QWidget* parent) : SpinBox(parent)
{
    // The value changes when an edit ends, not with each key.
    this->setKeyboardTracking(false);
}

template <typename SpinBox>
void TypedField<SpinBox>::Show(Number value)
{
    this->setValue(value);
    before_ = this->value();
    typed_.reset();
    this->lineEdit()->setModified(false);
}

template <typename SpinBox>
typename TypedField<SpinBox>::Number TypedField<SpinBox>::Typed() const
{
    if (typed_ && this->textFromValue(this->value()) == this->textFromValue(static_cast<Number>(*typed_)))
        return static_cast<Number>(*typed_);
    return this->value();
}

// No key is dropped: a field that dropped some would take a number the user did not type ("1e9"
// read as 19). What is typed is judged when the edit ends.
template <typename SpinBox>
QValidator::State TypedField<SpinBox>::validate(QString& text, int&) const
{
    const rack::TypedNumber number = rack::JudgeTyped(text.toStdString(), this->minimum(), this->maximum(), kWhole);
    return number.verdict == rack::TypedNumber::Verdict::Taken ? QValidator::Acceptable : QValidator::Intermediate;
}

template <typename SpinBox>
typename TypedField<SpinBox>::Number TypedField<SpinBox>::valueFromText(const QString& text) const
{
    const rack::TypedNumber number = rack::JudgeTyped(text.toStdString(), this->minimum(), this->maximum(), kWhole);
    return number.verdict == rack::TypedNumber::Verdict::Taken ? static_cast<Number>(number.value) : this->value();
}

template <typename SpinBox>
void TypedField<SpinBox>::focusOutEvent(QFocusEvent* event)
{
    EndEdit();
    SpinBox::focusOutEvent(event);
}

template <typename SpinBox>
void TypedField<SpinBox>::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        EndEdit();
    SpinBox::keyPressEvent(event);
}

template <typename SpinBox>
void TypedField<SpinBox>::EndEdit()
{
    const QString text = this->text();
    // A visit without typing takes nothing: the field may show fewer digits than the value has.
    const bool typed = this->lineEdit()->isModified();
    this->lineEdit()->setModified(false);
    if (!typed && text == this->textFromValue(before_))
        return;
    const rack::TypedNumber number = rack::JudgeTyped(text.toStdString(), this->minimum(), this->maximum(), kWhole);
    if (number.verdict != rack::TypedNumber::Verdict::Taken) {
        this->setValue(before_);
        if (WhenRefused)
            WhenRefused(text.trimmed());
        return;
    }
    typed_ = number.value;
    this->setValue(static_cast<Number>(number.value));
    before_ = this->value();
    if (WhenTaken)
        WhenTaken(static_cast<Number>(number.value));
}

template class TypedField<QDoubleSpinBox>;
template class TypedField<QSpinBox>;

} // namespace designer
