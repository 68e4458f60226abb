/*
 * Passes values through a replaceable converter: Format on the way to the screen, Filter on each
 * character of an edit, Scan on the way back. SetData records the text it shows, against which a
 * later edit is compared.
 */
#include "guiobj/EditField.h"

#include <QKeyEvent>
#include <QValidator>

namespace guiobj {

namespace {

const Convert& PlainConvert()
{
    static const Convert plain;
    return plain;
}

// Runs every character of an edit through the converter's filter.
class ConvertFilter : public QValidator {
public:
    // Refers to the field's pointer itself, so a later SetConvert takes effect without a new
    // validator.
    ConvertFilter(const Convert* const& convert, QObject* parent) : QValidator(parent), convert(convert) {}

    State validate(QString& input, int&) const override
    {
        for (QChar& c : input) {
            const int mapped = convert->Filter(c.unicode());
            // One refused character rejects the whole edit, a paste included.
            if (mapped == 0)
                return Invalid;
            c = QChar(mapped);
        }
        return Acceptable;
    }

private:
    const Convert* const& convert;
};

} // namespace

bool PassFocusOnEnter(QWidget& field, const QKeyEvent& event)
{
    const bool enter = event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
    if (!enter || !field.parentWidget())
        return false;
    field.parentWidget()->setFocus();
    return true;
}

EditField::EditField(QWidget* parent) : QLineEdit(parent), convert(&PlainConvert())
{
    setValidator(new ConvertFilter(convert, this));
}

EditField::~EditField() = default;

void EditField::SetConvert(const Convert& newConvert)
{
    // The text already shown stays as it is until the next SetData.
    convert = &newConvert;
    update();
}

void EditField::keyPressEvent(QKeyEvent* event)
{
    PassFocusOnEnter(*this, *event);
    QLineEdit::keyPressEvent(event);
}

void EditField::SetData(const QVariant& value)
{
    // Recorded even when setText is skipped below. setText also clears the modified flag, so the
    // field no longer counts as edited.
    shownText = convert->Format(value).toString();
    // Readings come again at every tick, mostly unchanged: a text that stays is not laid out anew.
    if (text() != shownText || isModified())
        setText(shownText);
}

QVariant EditField::GetData() const
{
    return convert->Scan(text());
}

} // namespace guiobj
