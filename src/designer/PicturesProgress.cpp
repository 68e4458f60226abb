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

// A take goes while it is deleted, maybe with the sheet it was for: what follows the last one
// waits for the next turn.
void PicturesProgress::taken()
{
    setValue(++in_);
    if (in_ < coming_)
        return;
    coming_ = 0;
    in_ = 0;
    hide();
    QTimer::singleShot(0, this, [this] {
        if (WhenAllIn && coming_ == 0)
            WhenAllIn();
    });
}

} // namespace designer
