#include "XWindows.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace testsupport {

namespace {

Display* DisplayOf(void* display) { return static_cast<Display*>(display); }

// The process id a window carries (_NET_WM_PID); -1 when none.
long PidOf(Display* display, Window window)
{
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data)
            == Success
        && data && count == 1 && format == 32)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

} // namespace

XWindows::XWindows() : display_(XOpenDisplay(nullptr)) {}

XWindows::~XWindows()
{
    if (display_)
        XCloseDisplay(DisplayOf(display_));
}

std::uint64_t XWindows::ShownWindowOf(std::int64_t pid)
{
    Display* display = DisplayOf(display_);
    if (!display)
        return 0;
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    Window shown = 0;
    long largest = 0;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        const long area = long(attributes.width) * attributes.height;
        if (PidOf(display, children[i]) == pid && area > largest) {
            largest = area;
            shown = children[i];
        }
    }
    if (children)
        XFree(children);
    return shown;
}

bool XWindows::RequestClose(std::uint64_t window)
{
    Display* display = DisplayOf(display_);
    if (!display || !window)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = static_cast<Window>(window);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, static_cast<Window>(window), False, NoEventMask, &event) != 0;
    XFlush(display);
    return sent;
}

} // namespace testsupport
