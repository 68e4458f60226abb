#include "designer/PictureWorkers.h"

#include "rack/LayoutBudget.h"

#include <QImageReader>
#include <QThread>

#include <algorithm>

namespace designer {

namespace {

// Pictures whose size their head does not tell are costed at the most Qt's reader lets a decoder
// make: its allocation limit (in MiB, 0 for none), which must then lie within one decode's bound.
void BoundWholeDecodes()
{
    constexpr int kMostMib = static_cast<int>(rack::kMaxPictureDecodeBytes >> 20);
    const int limit = QImageReader::allocationLimit();
    if (limit <= 0 || limit > kMostMib)
        QImageReader::setAllocationLimit(kMostMib);
}

} // namespace

PictureWorkers::PictureWorkers() : gate_(std::make_shared<rack::DecodeGate>(rack::kMaxDecodingBytes))
{
    BoundWholeDecodes();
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
