#pragma once

// What a scan run shows in its dialog. Called on the scan's threads (the job queue worker and
// the probe threads); implementations post to the dialog's thread.

#include "device/DeviceInfo.h"

namespace netscan {

class ScanView {
public:
    virtual ~ScanView() = default;
    // The dialog ignores mouse input while the scan runs.
    virtual void SetScanning(bool scanning) = 0;
    virtual void ShowProgress(int done, int total) = 0;
    // A found device; foundCount includes it.
    virtual void ShowFoundDevice(const device::DeviceInfo& info, int foundCount) = 0;
    virtual void ScanCompleted(int foundCount) = 0;
};

} // namespace netscan
