#pragma once

// The windows of another process on the X display, as a window manager sees them, and the close
// request that a window manager's close button sends: for tests of the program as a whole, which
// act on its windows through the window system. Empty (Open() false) without a display. The
// display is shared with other tests' windows, which may go away at any moment: only the
// process's own windows are looked at, and a window that is gone counts as not shown.

#include <cstdint>

namespace testsupport {

class XWindows {
public:
    XWindows();
    ~XWindows();
    XWindows(const XWindows&) = delete;
    XWindows& operator=(const XWindows&) = delete;

    bool Open() const { return connection_ != nullptr; }
    // The largest top-level window of the process that is shown (mapped and viewable); 0 when
    // it shows none.
    std::uint64_t ShownWindowOf(std::int64_t pid);
    // Asks the window to close, as a window manager's close button does.
    bool RequestClose(std::uint64_t window);

private:
    void* connection_; // xcb_connection_t, kept out of the header
};

} // namespace testsupport
