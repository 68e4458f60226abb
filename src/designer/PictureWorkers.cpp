#include "designer/PictureWorkers.h"

#include "pictures/PictureBounds.h"
#include "rack/LayoutBudget.h"
#include "pictures/intake/PictureDecoding.h"

#include <QThread>

#include <algorithm>

namespace designer {

PictureWorkers::PictureWorkers() : gate_(std::make_shared<pictures::DecodeGate>(pictures::kMaxDecodingBytes))
{
    pictures::BoundWholeDecodes();
    pool_.setObjectName("PictureWorkers");
    pool_.setMaxThreadCount(std::max(1, QThread::idealThreadCount() - 1));
}

PictureWorkers::~PictureWorkers()
{
    gate_->Close();
    pool_.clear();
    pool_.waitForDone();
}

} // namespace designer
