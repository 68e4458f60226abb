#include "designer/PictureWorkers.h"

#include <QThread>

#include <algorithm>

namespace designer {

PictureWorkers::PictureWorkers()
{
    pool_.setObjectName("PictureWorkers");
    pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
}

PictureWorkers::~PictureWorkers()
{
    pool_.clear();
    pool_.waitForDone();
}

} // namespace designer
