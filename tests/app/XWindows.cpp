#include "XWindows.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace testsupport {

namespace {

xcb_connection_t* ConnectionOf(void* connection) { return static_cast<xcb_connection_t*>(connection); }

// A reply of xcb, freed with free(); null when the request failed (its error is dropped).
template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

template <typename Reply>
ReplyPtr<Reply> Owned(Reply* reply, xcb_generic_error_t* error)
{
    std::free(error);
    return ReplyPtr<Reply>(reply, &std::free);
}

xcb_atom_t AtomNamed(xcb_connection_t* connection, const char* name)
{
    xcb_generic_error_t* error = nullptr;
    const auto reply = Owned(xcb_intern_atom_reply(connection,
                                                   xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                                   &error),
                             error);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The process id a window carries (_NET_WM_PID); -1 when none, or when the window is gone.
std::int64_t PidOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t pidAtom)
{
    xcb_generic_error_t* error = nullptr;
    const auto reply = Owned(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), &error),
        error);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
        return -1;
    std::uint32_t pid = 0;
    std::memcpy(&pid, xcb_get_property_value(reply.get()), sizeof pid);
    return pid;
}

// The area of the window when it is shown (mapped and viewable); 0 when not, or when it is gone.
long ShownArea(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_generic_error_t* error = nullptr;
    const auto attributes =
        Owned(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), &error), error);
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE)
        return 0;
    const auto geometry = Owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), &error), error);
    return geometry ? long(geometry->width) * geometry->height : 0;
}

} // namespace

// Every request checks its own reply: the windows of the other programs on the display come and
// go at any time, and one that went away between the listing and a question about it is an error
// reply, not the end of this process.
XWindows::XWindows()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        connection = nullptr;
    }
    connection_ = connection;
}

XWindows::~XWindows()
{
    if (connection_)
        xcb_disconnect(ConnectionOf(connection_));
}

std::uint64_t XWindows::ShownWindowOf(std::int64_t pid)
{
    xcb_connection_t* connection = ConnectionOf(connection_);
    if (!connection)
        return 0;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    xcb_generic_error_t* error = nullptr;
    const auto tree = Owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, root), &error), error);
    if (!tree)
        return 0;
    const xcb_atom_t pidAtom = AtomNamed(connection, "_NET_WM_PID");
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    xcb_window_t shown = 0;
    long largest = 0;
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        // Only the process's own windows are asked about further.
        if (PidOf(connection, children[i], pidAtom) != pid)
            continue;
        if (const long area = ShownArea(connection, children[i]); area > largest) {
            largest = area;
            shown = children[i];
        }
    }
    return shown;
}

bool XWindows::RequestClose(std::uint64_t window)
{
    xcb_connection_t* connection = ConnectionOf(connection_);
    if (!connection || !window)
        return false;
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.window = static_cast<xcb_window_t>(window);
    event.type = AtomNamed(connection, "WM_PROTOCOLS");
    event.format = 32;
    event.data.data32[0] = AtomNamed(connection, "WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    const xcb_void_cookie_t sent = xcb_send_event_checked(connection, 0, event.window, XCB_EVENT_MASK_NO_EVENT,
                                                          reinterpret_cast<const char*>(&event));
    xcb_generic_error_t* error = xcb_request_check(connection, sent);
    const bool delivered = error == nullptr;
    std::free(error);
    return delivered;
}

} // namespace testsupport
