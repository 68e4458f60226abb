#include "designer/BusyCursor.h"

namespace designer {

namespace {

// How many BusyCursor a widget has, kept with the widget.
constexpr const char* kBusyCount = "sonvardBusyCursors";

int Count(const QWidget& widget) { return widget.property(kBusyCount).toInt(); }

} // namespace

BusyCursor::BusyCursor(QWidget* over) : over_(over)
{
    if (!over_)
        return;
    const int count = Count(*over_);
    if (count == 0)
        over_->setCursor(Qt::BusyCursor);
    over_->setProperty(kBusyCount, count + 1);
}

BusyCursor::~BusyCursor()
{
    if (!over_)
        return;
    const int count = Count(*over_) - 1;
    over_->setProperty(kBusyCount, count);
    if (count == 0)
        over_->unsetCursor();
}

} // namespace designer
