#pragma once

// The program's one progress window, as the progress updaters drive it. Implemented by the
// main window; called on the GUI thread only.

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
};

} // namespace device
