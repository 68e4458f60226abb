#include "app/LoadingNote.h"

#include <QEvent>
#include <QScrollArea>

#include <algorithm>

namespace app {

namespace {
// Room between the note and the edges of the visible part of the page.
constexpr int kMargin = 6;
} // namespace

LoadingNote::LoadingNote(QScrollArea& area, const QString& text) : QLabel(text, &area), area_(area)
{
    setObjectName(QStringLiteral("LoadingNote"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The yellow of a loading device's lamp, as on its tile.
    setStyleSheet(QStringLiteral("QLabel { background: rgb(255, 255, 0); color: black; border: 1px solid black; "
                                 "padding: 2px 6px; }"));
    area_.installEventFilter(this);
    place();
}

LoadingNote* LoadingNote::Of(const QScrollArea& area)
{
    // The page's own labels are the viewport's; the note is the area's.
    for (QObject* child : area.children())
        if (auto* note = dynamic_cast<LoadingNote*>(child))
            return note;
    return nullptr;
}

bool LoadingNote::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &area_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        place();
    return QLabel::eventFilter(watched, event);
}

void LoadingNote::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        place();
}

// Over the page's top right corner, left of a vertical scroll bar.
void LoadingNote::place()
{
    adjustSize();
    const QRect view = area_.viewport()->geometry();
    move(std::max(view.left(), view.right() + 1 - width() - kMargin), view.top() + kMargin);
    raise();
}

} // namespace app
