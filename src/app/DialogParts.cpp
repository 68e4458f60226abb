/*
 * Builds the labels, buttons, check boxes and frames of dialogs as children of the parent passed
 * in, so Qt deletes them with it and callers keep plain pointers. Captions go through
 * widgets::KeepTranslated with the shared word table, while object names are set as they stand.
 * Both bold builders go through boldLabel, which starts from CaptionLabel.
 */
#include "app/DialogParts.h"

#include "app/Tr.h"
#include "widgets/LayoutSize.h"

#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace app {

namespace {

constexpr int kHeadingHeight = 12;

QLabel* boldLabel(QWidget* parent, std::string_view key, int pixelSize)
{
    auto* label = CaptionLabel(parent, key);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    // A pixelSize of 0 keeps the height of the label's own font, as SectionLabel asks.
    if (pixelSize > 0)
        widgets::SetLayoutFontHeight(*label, pixelSize);
    return label;
}

} // namespace

QLabel* DialogHeading(QWidget* parent, std::string_view key) { return boldLabel(parent, key, kHeadingHeight); }

QLabel* SectionLabel(QWidget* parent, std::string_view key) { return boldLabel(parent, key, 0); }

QLabel* CaptionLabel(QWidget* parent, std::string_view key)
{
    auto* label = new QLabel(parent);
    widgets::KeepTranslated(*label, key, TableWords());
    return label;
}

QLabel* FramedText(QWidget* parent, const char* name)
{
    auto* text = new QLabel(parent);
    text->setObjectName(name);
    text->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    widgets::SetLayoutMinimumSize(*text, QSize(100, 0));
    return text;
}

QPushButton* NamedButton(QWidget* parent, const char* name, std::string_view caption)
{
    auto* button = new QPushButton(parent);
    widgets::KeepTranslated(*button, caption, TableWords());
    button->setObjectName(name);
    // Inside a QDialog a push button is auto-default unless told otherwise, and Enter could then
    // press it.
    button->setAutoDefault(false);
    return button;
}

QCheckBox* NamedCheckBox(QWidget* parent, const char* name, std::string_view caption)
{
    auto* box = new QCheckBox(parent);
    widgets::KeepTranslated(*box, caption, TableWords());
    box->setObjectName(name);
    return box;
}

QGridLayout* FramedGrid(QWidget* parent, QGridLayout& into, int row, int column, int rowSpan, int columnSpan)
{
    auto* frame = new QFrame(parent);
    frame->setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    into.addWidget(frame, row, column, rowSpan, columnSpan);
    // The constructor installs the grid as the frame's layout, so the frame owns it and the caller
    // only fills it.
    return new QGridLayout(frame);
}

void SetDialogSize(QDialog& dialog, int width, int height)
{
    widgets::SetLayoutSize(dialog, QSize(width, height));
}

} // namespace app
