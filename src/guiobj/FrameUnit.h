#pragma once

// A list control that frames itself into a host widget's edge: a strip at the left (side 0),
// the right (side 1) or the bottom (side 3) of the host, taken from the host's content area.
// A host that is a line edit keeps its text clear of the strip. GUI thread only.

#include <QEvent>
#include <QLineEdit>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace guiobj {

// A host that places parts of its own in its content area (spin buttons) takes the strip as
// insets, so that its parts and its text stay clear of the list.
class FrameInsetHost {
public:
    virtual void SetFrameInsets(const QMargins& insets) = 0;

protected:
    ~FrameInsetHost() = default;
};

template <class List>
class FrameUnit : public List {
public:
    enum Side { kLeft = 0, kRight = 1, kBottom = 3 };

    int side = 0;
    int cx = 0;
    int cy = 0;

    // Places the list in its strip of r and takes the strip from r.
    void FrameLayout(QRect& r)
    {
        const bool shown = !this->isHidden();
        QRect strip;
        if (side == kLeft || side == kRight) {
            const int w = shown ? StripWidth() : 0;
            strip = side == kLeft ? QRect(r.left(), r.top(), w, r.height())
                                  : QRect(r.right() + 1 - w, r.top(), w, r.height());
            side == kLeft ? r.setLeft(r.left() + w) : r.setRight(r.right() - w);
        } else if (side == kBottom) {
            const int h = shown ? (cy != 0 ? cy : r.width()) : 0;
            strip = QRect(r.left(), r.bottom() + 1 - h, r.width(), h);
            r.setBottom(r.bottom() - h);
        } else {
            return;
        }
        this->setGeometry(strip);
    }

    // Grows a content size by the strip.
    void FrameAddSize(QSize& size) const
    {
        if (this->isHidden())
            return;
        if (side == kLeft || side == kRight)
            size.rwidth() += std::max(cx != 0 ? cx : size.height(), EntriesWidth());
        else if (side == kBottom)
            size.rheight() += cy != 0 ? cy : size.width();
    }

    void FrameAdd(QWidget& host)
    {
        this->setParent(&host);
        hostWidget = &host;
        host.installEventFilter(this);
        Relayout();
        this->show();
    }

    void FrameRemove()
    {
        if (hostWidget)
            hostWidget->removeEventFilter(this);
        hostWidget = nullptr;
        this->setParent(nullptr);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == hostWidget && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            Relayout();
        return List::eventFilter(watched, event);
    }

    // A page's zoom gives the list another font, and with it another width.
    void changeEvent(QEvent* event) override
    {
        List::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            Relayout();
    }

private:
    // A strip is never narrower than the list needs to show its longest entry: a unit cut to "m:"
    // names none. The size hint, as a list forgets it when its font changes (its least size hint
    // stays at the first font).
    int EntriesWidth() const { return this->count() > 0 ? this->sizeHint().width() : 0; }

    int StripWidth() const
    {
        const int wanted = cx != 0 ? cx : this->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        return std::max(wanted, EntriesWidth());
    }

    void Relayout()
    {
        if (!hostWidget)
            return;
        QRect r = hostWidget->rect();
        const QRect full = r;
        FrameLayout(r);
        const QMargins insets(r.left() - full.left(), 0, full.right() - r.right(), full.bottom() - r.bottom());
        if (auto* host = dynamic_cast<FrameInsetHost*>(hostWidget.data()))
            host->SetFrameInsets(insets);
        else if (auto* edit = qobject_cast<QLineEdit*>(hostWidget.data()))
            edit->setTextMargins(insets);
    }

    QPointer<QWidget> hostWidget;
};

// The same frame under the name the number edit with a unit choice uses.
template <class List>
using FrameUnit1 = FrameUnit<List>;

} // namespace guiobj
