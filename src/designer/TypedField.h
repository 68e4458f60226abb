#pragma once

// A number field of the property editor that takes what is typed into it or refuses it. Every key
// is let in; a number within the field's range is taken as typed, to every digit, when the edit
// ends (Return, Enter or the focus leaving); a number outside the range, a fraction in a whole
// field, or text that is no number, is refused: the field shows again what it showed before, and
// the row is told what was typed. A visit without typing takes nothing. The arrows and the wheel
// step within the range and are taken the same way. RealField and WholeField are its two kinds.
// GUI thread only.

#include <QDoubleSpinBox>
#include <QSpinBox>

#include <functional>
#include <optional>
#include <type_traits>

namespace designer {

template <typename SpinBox>
class TypedField : public SpinBox {
public:
    using Number = std::conditional_t<std::is_same_v<SpinBox, QDoubleSpinBox>, double, int>;

    explicit TypedField(QWidget* parent = nullptr);

    // An edit ended with a number taken: the number as typed.
    std::function<void(Number)> WhenTaken;
    // An edit ended with what was typed refused: the text as typed.
    std::function<void(const QString&)> WhenRefused;
    // Shows a value: an edit that ends on it takes nothing.
    void Show(Number value);
    // The number the field holds: as typed while the field still shows it, else its value.
    Number Typed() const;
    // A value as the field shows it.
    QString TextOf(Number value) const { return this->textFromValue(value); }
    // Whether the field takes whole numbers only.
    static constexpr bool kWhole = std::is_same_v<Number, int>;
    // Ends an edit under way as Return does: takes or refuses what was typed; nothing without an
    // edit. For an edit that something other than the field ends (its row is about to go).
    void EndEdit();

    QValidator::State validate(QString& text, int& pos) const override;
    Number valueFromText(const QString& text) const override;

protected:
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    Number before_{};             // what the field showed when the edit began
    std::optional<double> typed_; // the number last taken, as typed
};

using RealField = TypedField<QDoubleSpinBox>;
using WholeField = TypedField<QSpinBox>;

} // namespace designer
