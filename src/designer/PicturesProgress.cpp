#include "designer/PicturesProgress.h"

#include <QTimer>

namespace designer {

PicturesProgress::PicturesProgress(QWidget* parent) : QProgressBar(parent)
{
    setObjectName("PicturesLoading");
    setTextVisible(true);
    hide();
}

void PicturesProgress::Count(QObject& take)
{
    ++coming_;
    setRange(0, coming_);
    setValue(in_);
    show();
    connect(&take, &QObject::destroyed, this, [this] { taken(); });
}

// A take goes while it is deleted, maybe with the bitmap or the sheet it was for, which must not
// be painted meanwhile: the count shows, and what follows the last one is done, in the next turn.
void PicturesProgress::taken()
{
    ++in_;
    if (refreshing_)
        return;
    refreshing_ = true;
    QTimer::singleShot(0, this, [this] { refresh(); });
}

void PicturesProgress::refresh()
{
    refreshing_ = false;
    if (in_ < coming_) {
        setValue(in_);
        return;
    }
    coming_ = 0;
    in_ = 0;
    hide();
    if (WhenAllIn)
        WhenAllIn();
}

} // namespace designer
