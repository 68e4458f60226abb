#pragma once

// Container that shows an inner pane larger than itself and scrolls it with a horizontal and a
// vertical bar along its right and bottom edges; a bar hides itself while the pane fits. With
// scrolling off the pane simply fills the container. Invariants: the bars' totals are the
// pane's size, their pages the visible size, and the pane sits at minus the scroll position.
// GUI thread only.

#include "widgets/ControlConstants.h"

#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>
#include <QWidget>

#include <algorithm>

template <class ParentCtrl = QWidget>
class AutoScrollerNVA : public ParentCtrl {
public:
    explicit AutoScrollerNVA(QWidget* parent = nullptr)
        : ParentCtrl(parent), viewport(this), pane(&viewport), horz(Qt::Horizontal, this), vert(Qt::Vertical, this)
    {
        for (QScrollBar* bar : {&horz, &vert})
            QObject::connect(bar, &QScrollBar::valueChanged, this, [this] { OnScroll(); });
        const QSize size = this->size();
        pane.setGeometry(0, 0, size.width(), size.height());
        total = size;
        PlaceFrame();
    }

    ~AutoScrollerNVA() override = default;

    void EnableScroll(bool on)
    {
        barsShown = on;
        horz.setEnabled(on);
        vert.setEnabled(on);
        PlaceFrame();
    }

    void SetPaneSize(QSize size)
    {
        pane.setGeometry(0, 0, size.width(), size.height());
        total = size;
        PlaceFrame();
        OnScroll();
    }

    virtual void Layout()
    {
        PlaceFrame();
        const QSize visible = viewport.size();
        if (horz.isEnabled() || vert.isEnabled()) {
            if (page == visible)
                return;
            page = visible;
            if (pane.width() > widgets::kScrollerMinReappliedPane && pane.height() > widgets::kScrollerMinReappliedPane)
                SetPaneSize(pane.size());
            else
                SetRanges();
            return;
        }
        pane.setGeometry(0, 0, visible.width(), visible.height());
    }

    void OnScroll() { pane.move(-horz.value(), -vert.value()); }

    void ScrollTo(QPoint position)
    {
        horz.setValue(position.x());
        vert.setValue(position.y());
    }

    QWidget& Pane() { return pane; }
    QScrollBar& HorzBar() { return horz; }
    QScrollBar& VertBar() { return vert; }
    QSize Total() const { return total; }
    QSize Page() const { return page; }
    QSize VisibleSize() const { return viewport.size(); }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        ParentCtrl::resizeEvent(event);
        Layout();
    }

private:
    // Shows a bar only while scrolling is on and the pane does not fit; the viewport takes the
    // rest of the container.
    void PlaceFrame()
    {
        const int extent = this->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        const QSize outer = this->size();
        bool needH = false;
        bool needV = false;
        for (int pass = 0; pass < 2; ++pass) {
            needH = barsShown && total.width() > outer.width() - (needV ? extent : 0);
            needV = barsShown && total.height() > outer.height() - (needH ? extent : 0);
        }
        const int w = std::max(outer.width() - (needV ? extent : 0), 0);
        const int h = std::max(outer.height() - (needH ? extent : 0), 0);
        viewport.setGeometry(0, 0, w, h);
        horz.setGeometry(0, h, w, extent);
        vert.setGeometry(w, 0, extent, h);
        horz.setVisible(needH);
        vert.setVisible(needV);
        SetRanges();
    }

    void SetRanges()
    {
        horz.setPageStep(page.width());
        vert.setPageStep(page.height());
        horz.setRange(0, std::max(total.width() - page.width(), 0));
        vert.setRange(0, std::max(total.height() - page.height(), 0));
    }

    QWidget viewport;
    QWidget pane;
    QScrollBar horz;
    QScrollBar vert;
    QSize total;
    QSize page;
    bool barsShown = true;
};
