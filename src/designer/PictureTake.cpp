#include "designer/PictureTake.h"

#include "designer/PictureWorkers.h"
#include "designer/Sonvard3Test1.h"

#include <QThreadPool>

#include <atomic>
#include <mutex>

namespace designer {

// What the worker posts its outcome to: the take while it lives, null once it is destroyed; and
// whether the picture is still wanted, which the decode asks at every read: not once the take is
// given up or its workers are gone.
struct PictureTake::Post {
    std::mutex mutex;
    PictureTake* take = nullptr;
    std::atomic<bool> given = false;
    std::shared_ptr<pictures::DecodeGate> gate;
    std::shared_ptr<const std::atomic<bool>> workersGone;

    bool IsWanted() const { return !given && !(workersGone && *workersGone); }
};

PictureTake* PictureTake::Run(QObject& target, QWidget* sheet, Work work, Done done, Shown shown)
{
    PictureTake* take = Begin(target, sheet, std::move(done), shown);
    take->Start(std::move(work));
    return take;
}

PictureTake* PictureTake::Begin(QObject& target, QWidget* sheet, Done done, Shown shown)
{
    auto* take = new PictureTake(target, sheet, std::move(done), shown);
    // A sheet outside a designer (a canvas of its own) has no workers of its own.
    Sonvard3Test1* designer = Sonvard3Test1::Of(sheet);
    take->workers_ = designer ? &designer->PictureWorkers().Pool() : QThreadPool::globalInstance();
    take->post_->gate = designer ? designer->PictureWorkers().Gate() : nullptr;
    take->post_->workersGone = designer ? designer->PictureWorkers().Gone() : nullptr;
    if (designer && shown == Shown::Busy)
        designer->CountPicture(*take);
    return take;
}

PictureTake::PictureTake(QObject& target, QWidget* sheet, Done done, Shown shown)
    : QObject(&target), post_(std::make_shared<Post>()), done_(std::move(done))
{
    post_->take = this;
    if (shown == Shown::Busy)
        busy_.emplace(sheet);
}

PictureTake::~PictureTake()
{
    // Pending posts to the take go with it (QObject), and the worker makes no new one; its decode
    // stops, and leaves the gate if it waits there.
    {
        const std::lock_guard lock(post_->mutex);
        post_->take = nullptr;
    }
    post_->given = true;
    if (post_->gate)
        post_->gate->Wake();
}

// The workers outlive the take: they are the designer's, which deletes its sheet's elements first.
void PictureTake::Start(Work work)
{
    if (started_)
        return;
    started_ = true;
    workers_->start([post = post_, work = std::move(work)] {
        Decoding decoding;
        decoding.gate = post->gate;
        decoding.stopped = [post = post.get()] { return !post->IsWanted(); };
        if (decoding.IsStopped())
            return;
        PictureIntake intake = work(decoding);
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
