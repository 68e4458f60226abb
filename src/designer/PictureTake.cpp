#include "designer/PictureTake.h"

#include "designer/PictureWorkers.h"
#include "designer/Sonvard3Test1.h"

#include <QThreadPool>

#include <mutex>

namespace designer {

// What the worker posts its outcome to: the take while it lives, null once it is destroyed.
struct PictureTake::Post {
    std::mutex mutex;
    PictureTake* take = nullptr;
};

PictureTake* PictureTake::Run(QObject& target, QWidget* sheet, Work work, Done done)
{
    auto* take = new PictureTake(target, sheet, std::move(done));
    // A sheet outside a designer (a canvas of its own) has no workers of its own.
    Sonvard3Test1* designer = Sonvard3Test1::Of(sheet);
    if (designer)
        designer->CountPicture(*take);
    take->start(designer ? designer->PictureWorkers().Pool() : *QThreadPool::globalInstance(), std::move(work));
    return take;
}

PictureTake::PictureTake(QObject& target, QWidget* sheet, Done done)
    : QObject(&target), post_(std::make_shared<Post>()), done_(std::move(done))
{
    post_->take = this;
    busy_.emplace(sheet);
}

PictureTake::~PictureTake()
{
    // Pending posts to the take go with it (QObject), and the worker makes no new one.
    const std::lock_guard lock(post_->mutex);
    post_->take = nullptr;
}

void PictureTake::start(QThreadPool& workers, Work work)
{
    workers.start([post = post_, work = std::move(work)] {
        PictureIntake intake = work();
        const std::lock_guard lock(post->mutex);
        if (PictureTake* take = post->take)
            QMetaObject::invokeMethod(
                take, [take, intake = std::move(intake)]() mutable { take->finish(std::move(intake)); },
                Qt::QueuedConnection);
    });
}

void PictureTake::finish(PictureIntake intake)
{
    busy_.reset();
    // Done may wait for the user (a message); the target may go meanwhile, the take stays until
    // the turn of the event loop that finished it ends.
    setParent(nullptr);
    deleteLater();
    const Done done = std::move(done_);
    done(std::move(intake));
}

} // namespace designer
