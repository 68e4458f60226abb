#include "app/DialogFrame.h"

#include "app/Tr.h"
#include "widgets/LayoutSize.h"

#include <QDialog>
#include <QLabel>

namespace app {

void SetUpDialog(QDialog& dialog, const char* name, const char* title, int width, int height)
{
    dialog.setObjectName(name);
    dialog.setWindowTitle(T(title));
    widgets::SetLayoutSize(dialog, QSize(width, height));
}

QLabel* BoldLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace app
