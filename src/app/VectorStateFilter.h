#pragma once

// Clears the upper halves of the AVX registers before the GUI thread handles each event. The
// toolkit's AVX drawing and image routines return with them in use, and until they are cleared
// every SSE instruction that follows on the thread (all of the program's own floating-point
// code: value conversions, meter and diagram geometry, response curves) runs several times
// slower. Installed on the application by the main window; GUI thread only.

#include <QObject>

namespace app {

class VectorStateFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace app
