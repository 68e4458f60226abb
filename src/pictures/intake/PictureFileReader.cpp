#include "pictures/intake/PictureFileReader.h"

#include "pictures/HeldPictureSize.h"
#include "pictures/PictureBounds.h"
#include "pictures/intake/PictureDecoding.h"

namespace pictures {

PictureFileReader::PictureFileReader()
{
    BoundWholeDecodes();
    pool_.setObjectName("PictureFileReader");
    pool_.setMaxThreadCount(1);
}

PictureFileReader::~PictureFileReader()
{
    GiveUp();
    pool_.clear();
    pool_.waitForDone();
}

void PictureFileReader::GiveUp()
{
    if (current_)
        current_->store(true);
    current_.reset();
}

void PictureFileReader::Read(const QString& path, HeldFor heldFor, Done done)
{
    GiveUp();
    current_ = std::make_shared<std::atomic<bool>>(false);
    pool_.start([this, path, heldFor = std::move(heldFor), done = std::move(done), stop = current_] {
        const Decoding decoding{[stop] { return stop->load(); }, nullptr};
        PictureIntake intake = TakePictureFile(path, heldFor, decoding);
        // The reader lives until this worker is done (its end waits for it): the outcome is posted
        // to it, and dropped with it.
        QMetaObject::invokeMethod(
            this, [this, stop, done, intake = std::move(intake)]() mutable { Finish(stop, done, std::move(intake)); },
            Qt::QueuedConnection);
    });
}

void PictureFileReader::Finish(const Stop& stop, const Done& done, PictureIntake intake)
{
    if (stop != current_ || stop->load())
        return;
    current_.reset();
    done(std::move(intake));
}

QSize WholeWithinOneHeldPicture(QSize whole)
{
    const PictureSize fitted =
        FitWithin({whole.width(), whole.height()}, kMaxOneHeldPictureBytes);
    return {fitted.width, fitted.height};
}

} // namespace pictures
