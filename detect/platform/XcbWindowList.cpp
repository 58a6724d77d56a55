/*
 * Lists the processes that own visible windows on an X display, topmost window first. A call opens
 * its own connection, picks the screen, reads the window order from its root window, then asks
 * each window for its map state and process id. The helpers turn a missing reply into an empty
 * result, so a window that closes meanwhile is passed over and the rest still count. No list means
 * the display could not be asked, while an empty list means no window qualified.
 */
#include "platform/XcbWindowList.h"

#include <xcb/xcb.h>

#include <QString>

#include <cstdlib>
#include <memory>
#include <string>

namespace pellora::detect {

namespace {

// xcb hands out replies allocated with malloc, so they go back through free, not delete.
struct Free {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using Reply = std::unique_ptr<T, Free>;

// A failed connection needs xcb_disconnect too, as xcb_connect returns an object even on error.
struct Disconnect {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// The 1 asks only for an atom that already exists: an unknown name gives XCB_ATOM_NONE and is not
// created on the server.
xcb_atom_t atom(xcb_connection_t* connection, const std::string& name) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 1, uint16_t(name.size()), name.c_str()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// The windows bottom-most first, as X lists them.
std::vector<xcb_window_t> stackedWindows(xcb_connection_t* connection, xcb_window_t root) {
    const xcb_atom_t stacking = atom(connection, "_NET_CLIENT_LIST_STACKING");
    if (stacking != XCB_ATOM_NONE) {
        const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, root, stacking, XCB_ATOM_WINDOW, 0, 1 << 16),
            nullptr));
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) > 0) {
            // The length is in bytes and a window takes 4, so 12 bytes are 3 windows. They are
            // copied because the reply is freed on return.
            const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
            return std::vector<xcb_window_t>(windows,
                                             windows + xcb_get_property_value_length(reply.get()) / 4);
        }
    }
    const Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, root), nullptr));
    if (!tree) {
        return {};
    }
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return std::vector<xcb_window_t>(children, children + xcb_query_tree_children_length(tree.get()));
}

bool isViewable(xcb_connection_t* connection, xcb_window_t window) {
    const Reply<xcb_get_window_attributes_reply_t> reply(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    // Viewable means mapped with every ancestor mapped too; a window destroyed since it was listed
    // gives no reply and counts as not viewable.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool isWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

qint64 windowPid(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t pidAtom) {
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4) {
        return 0;
    }
    return qint64(*static_cast<const uint32_t*>(xcb_get_property_value(reply.get())));
}

}  // namespace

XcbWindowList::XcbWindowList(const QByteArray& display) : display_(display) {}

std::optional<std::vector<qint64>> XcbWindowList::visibleWindowProcesses() const {
    if (display_.isEmpty() && isWaylandSession()) {
        return std::nullopt;
    }
    int screenNumber = 0;
    const std::unique_ptr<xcb_connection_t, Disconnect> connection(
        xcb_connect(display_.isEmpty() ? nullptr : display_.constData(), &screenNumber));
    if (!connection || xcb_connection_has_error(connection.get())) {
        return std::nullopt;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection.get()));
    // The display name selects the screen: ":0.1" gives screenNumber 1 and so one step. Running
    // out of screens leaves rem at 0.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        return std::nullopt;
    }
    const xcb_atom_t pidAtom = atom(connection.get(), "_NET_WM_PID");
    const std::vector<xcb_window_t> windows = stackedWindows(connection.get(), screens.data->root);
    std::vector<qint64> pids;
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if (!isViewable(connection.get(), *window)) {
            continue;
        }
        // A 0 means the window names no process and is left out; a process with two visible
        // windows appears twice.
        if (const qint64 pid = pidAtom == XCB_ATOM_NONE ? 0 : windowPid(connection.get(), *window, pidAtom)) {
            pids.push_back(pid);
        }
    }
    return pids;
}

}  // namespace pellora::detect
