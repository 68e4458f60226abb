#pragma once

// The program's one progress window, as the progress updaters drive it. Implemented by the
// main window; called on the GUI thread only, except IsCanceled and ClearCanceled (any thread).

#include <string>

namespace device {

class ProgressView {
public:
    virtual ~ProgressView() = default;
    virtual void Reset() = 0;
    virtual void SetText(const std::string& text) = 0;
    virtual void SetTotal(int total) = 0;
    virtual void SetPos(int position) = 0;
    virtual int GetPos() const = 0;
    virtual int GetTotal() const = 0;
    virtual void Open() = 0;
    virtual void Close() = 0;
    // Shows the cancel button until the next Reset. The button raises the cancel flag, which
    // stays up until ClearCanceled: a long transfer polls it between its steps.
    virtual void SetCancelable(bool on) = 0;
    virtual bool IsCanceled() const = 0;
    virtual void ClearCanceled() = 0;
};

} // namespace device
