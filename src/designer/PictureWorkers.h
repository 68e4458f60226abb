#pragma once

// The workers that take pictures in for a designer (PictureTake), apart from Qt's global pool:
// the GUI thread's own drawing hands parts of its work to the global pool and waits for them, so
// a layout's pictures decoded there would hold the window until the last one is in. One core is
// left to the GUI thread. The decodes on them share the gate of pictures::kMaxDecodingBytes, and Qt's
// reader may make at most what one decode may take (pictures::kMaxPictureDecodeBytes: its allocation
// limit is brought within it, before any worker runs). The gate is the one every decode of the
// program enters (ProgramDecodes: the bitmap editors' too). What a decode frees is taken again by the
// next, on whichever worker, so that the memory resident stays near what the gate lets in, and
// no decode waits for the system to map and zero its blocks afresh. When they go, their pictures
// are given up: those not started at once, those waiting in the gate leave it, and those being
// decoded stop at their next read. Made and destroyed on the GUI thread; the gate and whether they
// are gone are asked on any thread.

#include "pictures/DecodeGate.h"
#include "pictures/PictureBounds.h"

#include <QThreadPool>

#include <atomic>
#include <memory>

namespace designer {

class PictureWorkers {
public:
    PictureWorkers();
    ~PictureWorkers();
    PictureWorkers(const PictureWorkers&) = delete;
    PictureWorkers& operator=(const PictureWorkers&) = delete;

    QThreadPool& Pool() { return pool_; }
    const std::shared_ptr<pictures::DecodeGate>& Gate() const { return gate_; }
    // True once the workers go.
    std::shared_ptr<const std::atomic<bool>> Gone() const { return gone_; }

private:
    QThreadPool pool_;
    std::shared_ptr<pictures::DecodeGate> gate_;
    std::shared_ptr<std::atomic<bool>> gone_;
};

} // namespace designer
