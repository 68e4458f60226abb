#pragma once

// A picture taken in off the GUI thread, where a large one would hold the window for seconds: one
// of the designer's PictureWorkers reads, decodes and encodes it (PictureIntake), and the outcome
// comes back to the GUI thread, to the function given. A take is made and destroyed on the GUI
// thread, as a child of the target the picture is for: destroyed before its outcome is back
// (with the target, or given up), the outcome is dropped and the function never runs. The worker
// posts to the take only while it lives. The busy cursor shows over the sheet while it works, and
// the designer of the sheet counts it among the pictures coming in.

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
    using Work = std::function<PictureIntake()>;
    using Done = std::function<void(PictureIntake)>;

    // Runs work on a worker: one of the takes of PictureIntake, on values of its own (a path,
    // bytes, an image), never on a widget. done runs on the GUI thread once the picture is taken
    // or refused; the take leaves target then and goes by itself after it.
    static PictureTake* Run(QObject& target, QWidget* sheet, Work work, Done done);
    ~PictureTake() override;

private:
    struct Post;

    PictureTake(QObject& target, QWidget* sheet, Done done);
    void start(QThreadPool& workers, Work work);
    void finish(PictureIntake intake);

    std::shared_ptr<Post> post_; // shared with the worker
    Done done_;
    std::optional<BusyCursor> busy_;
};

} // namespace designer
