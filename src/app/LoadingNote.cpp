#include "app/LoadingNote.h"

namespace app {

LoadingNote::LoadingNote(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("LoadingNote"));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    // The yellow of a loading device's lamp, as on its tile.
    setStyleSheet(QStringLiteral("QLabel { background: rgb(255, 255, 0); color: black; border: 1px solid black; "
                                 "padding: 2px 6px; }"));
    hide();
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

} // namespace app
