/*
 * Gives a dialog its object name, translated title and layout size in one call, and makes bold
 * labels by changing a copy of the label's own font, so family and size stay.
 */
#include "app/DialogFrame.h"

#include "app/Tr.h"
#include "widgets/LayoutSize.h"

#include <QDialog>
#include <QLabel>

namespace app {

void SetUpDialog(QDialog& dialog, const char* name, const char* title, int width, int height)
{
    dialog.setObjectName(name);
    widgets::KeepTranslated(dialog, title, TableWords());
    widgets::SetLayoutSize(dialog, QSize(width, height));
}

QLabel* BoldLabel(std::string_view key, QWidget* parent)
{
    auto* label = Kept(new QLabel(parent), key);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace app
