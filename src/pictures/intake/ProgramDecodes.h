#pragma once

// What the program's picture decodes share, owned by the application so that it lives exactly as
// long as the program runs: the gate that bounds what they take together (kMaxDecodingBytes: the
// rack designer's decodes and the bitmap editors' reads alike enter it) and the workers of the
// picture files read apart from a designer (PictureFileReader). Those workers outlive every
// reader and are joined when the application goes; at least two, so that a read runs beside one
// given up that has not yet seen its stop; one core is left to the GUI thread. They are apart from
// Qt's global pool, whose workers the window's own drawing waits for. Found and made on the GUI
// thread; the gate is used on any thread.

#include "pictures/DecodeGate.h"

#include <QObject>
#include <QThreadPool>

#include <memory>

class QCoreApplication;

namespace pictures {

class ProgramDecodes : public QObject {
public:
    // The application's, made when first asked.
    static ProgramDecodes& Of(QCoreApplication& app);

    QThreadPool& FileWorkers() { return fileWorkers_; }
    const std::shared_ptr<DecodeGate>& Gate() const { return gate_; }

private:
    explicit ProgramDecodes(QCoreApplication& app);

    QThreadPool fileWorkers_;
    std::shared_ptr<DecodeGate> gate_;
};

} // namespace pictures
