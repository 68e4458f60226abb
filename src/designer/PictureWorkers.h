#pragma once

// The workers that take pictures in for a designer (PictureTake), apart from Qt's global pool:
// the GUI thread's own drawing hands parts of its work to the global pool and waits for them, so
// a layout's pictures decoded there would hold the window until the last one is in. One core is
// left to the GUI thread. When it goes, the pictures not started are given up and those being
// decoded are waited for (a fraction of a second each, side by side). Made and destroyed on the
// GUI thread.

#include <QThreadPool>

namespace designer {

class PictureWorkers {
public:
    PictureWorkers();
    ~PictureWorkers();
    PictureWorkers(const PictureWorkers&) = delete;
    PictureWorkers& operator=(const PictureWorkers&) = delete;

    QThreadPool& Pool() { return pool_; }

private:
    QThreadPool pool_;
};

} // namespace designer
