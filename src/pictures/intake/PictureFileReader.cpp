#include "pictures/intake/PictureFileReader.h"

#include "pictures/intake/ProgramDecodes.h"

#include <QCoreApplication>

#include <atomic>
#include <mutex>

namespace pictures {

// What a read's worker shares with its reader: where the outcome goes (the reader while it wants it,
// null once given up) and whether the picture is still wanted, which the decode asks at each read
// and its wait in the gate when the gate is woken.
struct PictureFileReader::Job {
    std::mutex mutex;
    PictureFileReader* reader = nullptr;
    std::atomic<bool> given = false;
    std::shared_ptr<DecodeGate> gate;
};

PictureFileReader::~PictureFileReader() { GiveUp(); }

void PictureFileReader::GiveUp()
{
    if (!current_)
        return;
    {
        const std::lock_guard lock(current_->mutex);
        current_->reader = nullptr;
    }
    current_->given = true;
    current_->gate->Wake();
    current_.reset();
}

void PictureFileReader::Read(Work work, Done done)
{
    GiveUp();
    ProgramDecodes& decodes = ProgramDecodes::Of(*QCoreApplication::instance());
    current_ = std::make_shared<Job>();
    current_->reader = this;
    current_->gate = decodes.Gate();
    done_ = std::move(done);
    decodes.FileWorkers().start([job = current_, work = std::move(work)] {
        const Decoding decoding{[job = job.get()] { return job->given.load(); }, job->gate};
        if (decoding.IsStopped())
            return;
        PictureIntake intake = work(decoding);
        // Posted only while the reader wants it; a post the reader has not taken when it goes is
        // dropped with it.
        const std::lock_guard lock(job->mutex);
        if (PictureFileReader* reader = job->reader)
            QMetaObject::invokeMethod(
                reader, [reader, job, intake = std::move(intake)]() mutable { reader->Finish(job, std::move(intake)); },
                Qt::QueuedConnection);
    });
}

void PictureFileReader::Finish(const std::shared_ptr<Job>& job, PictureIntake intake)
{
    if (job != current_)
        return;
    current_.reset();
    Done done = std::move(done_);
    done(std::move(intake));
}

} // namespace pictures
