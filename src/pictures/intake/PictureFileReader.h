#pragma once

// A picture file read through the picture intake on a worker, off the GUI thread, where a large or
// hostile picture would hold the window: the window answers while it is read, and the outcome
// comes back to the GUI thread. Its decode enters the gate that every decode of the program
// shares (ProgramDecodes). A read started while another is under way gives that one up, and so does
// the reader's end: the outcome of a read given up is dropped, and its decode goes on without
// anyone waiting for it: it leaves the gate at once where it waits there, stops at its next read
// where it decodes, and gives its room back when it ends. It runs on the workers of the program's
// picture files (ProgramDecodes), which outlive every reader, so a new read runs beside it and the
// window's thread never waits on a worker. Made, used and destroyed on the GUI thread.

#include "pictures/intake/PictureIntake.h"

#include <QObject>

#include <functional>
#include <memory>

namespace pictures {

class PictureFileReader : public QObject {
public:
    // One of the intake's takes, on values of its own (a path, a size), never on a widget.
    using Work = std::function<PictureIntake(const Decoding&)>;
    using Done = std::function<void(PictureIntake)>;

    PictureFileReader() = default;
    ~PictureFileReader() override;
    PictureFileReader(const PictureFileReader&) = delete;
    PictureFileReader& operator=(const PictureFileReader&) = delete;

    // Runs work on a worker; done runs on the GUI thread with the picture taken or refused, unless
    // the read is given up first.
    void Read(Work work, Done done);
    bool IsReading() const { return current_ != nullptr; }

private:
    struct Job;

    void GiveUp();
    void Finish(const std::shared_ptr<Job>& job, PictureIntake intake);

    std::shared_ptr<Job> current_; // of the read under way
    Done done_;
};

} // namespace pictures
