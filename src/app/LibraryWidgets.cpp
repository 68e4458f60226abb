#include "app/LibraryWidgets.h"

#include "app/Tr.h"
#include "widgets/LayoutSize.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace app {

QPushButton* LibraryButton(QWidget* parent, const char* id, const char* text)
{
    auto* button = new QPushButton(T(text), parent);
    button->setObjectName(id);
    return button;
}

QLabel* LibraryHeading(QWidget* parent, const char* text, int pixelSize)
{
    auto* label = new QLabel(T(text), parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    if (pixelSize > 0)
        widgets::SetLayoutFontHeight(*label, pixelSize);
    return label;
}

QFrame* LibraryBand(QWidget* parent)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName("band");
    frame->setStyleSheet(QStringLiteral("QFrame#band { border: 3px solid rgb(89, 89, 89); }"));
    return frame;
}

} // namespace app
