#include "app/LoadingNote.h"

#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace app {

LoadingNote::LoadingNote(QTabWidget& tabs) : QLabel(&tabs), tabs_(tabs)
{
    setObjectName(QStringLiteral("LoadingNote"));
    setAlignment(Qt::AlignCenter);
    // The yellow of a loading device's lamp, as on its tile.
    setStyleSheet(QStringLiteral("QLabel { background: rgb(255, 255, 0); color: black; border: 1px solid black; "
                                 "padding: 0px 6px; }"));
    hide();
    tabs_.setCornerWidget(this, Qt::TopRightCorner);
}

void LoadingNote::Say(const QString& text)
{
    if (text.isEmpty()) {
        hide();
        return;
    }
    if (text != this->text())
        setText(text);
    show();
}

// As high as the tabs beside it (the tab widget gives its corner no more than that).
QSize LoadingNote::sizeHint() const
{
    QSize size = QLabel::sizeHint();
    size.setHeight(std::max(size.height(), tabs_.tabBar()->sizeHint().height()));
    return size;
}

} // namespace app
