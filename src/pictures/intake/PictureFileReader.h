#pragma once

// A picture file read through the picture intake (TakePictureFile: costed from its head, refused
// past its bounds) on a worker of its own, off the GUI thread, where a large or hostile picture
// would hold the window: the window answers while it is read, and the outcome comes back to the
// GUI thread. A read started while another is under way gives that one up: its outcome is
// dropped and its decode stops at its next read; so does the reader's end, which waits for no
// more than that stop. Made, used and destroyed on the GUI thread.

#include "pictures/intake/PictureIntake.h"

#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <functional>
#include <memory>

namespace pictures {

class PictureFileReader : public QObject {
public:
    using Done = std::function<void(PictureIntake)>;

    PictureFileReader();
    ~PictureFileReader() override;

    // Reads the file at the size heldFor gives; done runs on the GUI thread with the picture
    // taken or refused, unless the read is given up first.
    void Read(const QString& path, HeldFor heldFor, Done done);
    bool IsReading() const { return current_ != nullptr; }

private:
    using Stop = std::shared_ptr<std::atomic<bool>>;

    void GiveUp();
    void Finish(const Stop& stop, const Done& done, PictureIntake intake);

    QThreadPool pool_;
    Stop current_; // of the read under way
};

// The size a picture is read at to be taken pixel for pixel: its own, within what one held picture
// may take (kMaxOneHeldPictureBytes; a larger one is scaled down to it).
QSize WholeWithinOneHeldPicture(QSize whole);

} // namespace pictures
