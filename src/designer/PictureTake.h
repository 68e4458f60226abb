#pragma once

// A picture taken in off the GUI thread, where a large one would hold the window for seconds: one
// of the designer's PictureWorkers reads and decodes it (PictureIntake), and the outcome comes
// back to the GUI thread, to the function given. A take is made and destroyed on the GUI thread,
// as a child of the target the picture is for: destroyed before its outcome is back (with the
// target, or given up), the outcome is dropped and the function never runs, and the decode stops:
// one not started ends at once, one under way at its next read, one waiting for its room leaves
// the gate. The worker posts to the take only while it lives. A picture coming in shows the busy
// cursor over the sheet while it works, and the designer of the sheet counts it among the pictures
// coming in; a picture decoded again at another size (its bitmap shows it meanwhile) shows neither.

#include "designer/BusyCursor.h"
#include "designer/PictureIntake.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QThreadPool;

namespace designer {

class PictureTake : public QObject {
public:
    using Work = std::function<PictureIntake(const Decoding&)>;
    using Done = std::function<void(PictureIntake)>;
    enum class Shown { Busy, Quietly };

    // Runs work on a worker: one of the takes of PictureIntake, on values of its own (a path,
    // bytes, an image), never on a widget, under the decoding given to it. done runs on the GUI
    // thread once the picture is taken or refused; the take leaves target then and goes by itself
    // after it.
    static PictureTake* Run(QObject& target, QWidget* sheet, Work work, Done done, Shown shown = Shown::Busy);
    // The same, shown and counted at once, and started once its work is known (Start).
    static PictureTake* Begin(QObject& target, QWidget* sheet, Done done, Shown shown = Shown::Busy);
    void Start(Work work);
    bool IsStarted() const { return started_; }
    ~PictureTake() override;

private:
    struct Post;

    PictureTake(QObject& target, QWidget* sheet, Done done, Shown shown);
    void finish(PictureIntake intake);

    std::shared_ptr<Post> post_; // shared with the worker
    Done done_;
    std::optional<BusyCursor> busy_;
    QThreadPool* workers_ = nullptr;
    bool started_ = false;
};

} // namespace designer
