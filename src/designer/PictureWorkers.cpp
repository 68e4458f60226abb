#include "designer/PictureWorkers.h"

#include "pictures/intake/PictureDecoding.h"
#include "pictures/intake/ProgramDecodes.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace designer {

PictureWorkers::PictureWorkers()
    : gate_(pictures::ProgramDecodes::Of(*QCoreApplication::instance()).Gate()),
      gone_(std::make_shared<std::atomic<bool>>(false))
{
    pictures::BoundWholeDecodes();
    pool_.setObjectName("PictureWorkers");
    pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
}

PictureWorkers::~PictureWorkers()
{
    // The gate is shared: it stays open for the decodes of others.
    gone_->store(true);
    gate_->Wake();
    pool_.clear();
    pool_.waitForDone();
}

} // namespace designer
