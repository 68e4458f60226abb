/*
 * Loads a picture by name in Init and paints it, or a short text in its place. DrawnRect works out
 * the target from the cached image, the scaling flag and the zoom of the moment, and paintEvent
 * asks it afresh, so a new zoom needs a repaint but no reload.
 */
#include "guiobj/ImageObj.h"

#include "base/NumberText.h"
#include "guiobj/ImageCache.h"

#include <QPainter>

#include <cmath>

namespace guiobj {

namespace {
constexpr int kMissingTextHeight = 10;
} // namespace

bool CImageObj::Init(int device, const CInit& descriptor)
{
    CBase::Init(device, descriptor);
    if (const std::string* text = descriptor.FindParam("Imagepath"))
        path = *text;
    if (const std::string* text = descriptor.FindParam("EnableScale")) {
        const int enable = base::ScanInt(*text); // no number reads as 0
        scaled = enable != 0 && enable != base::kIntNull;
    }
    image = GetCachedImage(path);
    update();
    return true;
}

QRect CImageObj::DrawnRect() const
{
    if (!image || image->isNull())
        return {};
    // Both sides are truncated: 101 pixels at zoom 0.5 become 50, and 1 pixel becomes 0, which
    // leaves an empty rectangle.
    if (scaled && zoom != 1.0f)
        return QRect(0, 0, static_cast<int>(std::trunc(image->width() * zoom)),
                     static_cast<int>(std::trunc(image->height() * zoom)));
    return QRect(QPoint(0, 0), image->size());
}

void CImageObj::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect target = DrawnRect();
    // An empty target also covers a null image, so the pointer can be followed here.
    if (!target.isEmpty()) {
        painter.drawImage(target, *image);
        return;
    }
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(kMissingTextHeight);
    font.setItalic(true);
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("img n/a"));
}

} // namespace guiobj
