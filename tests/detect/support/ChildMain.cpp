// A tiny program the tests copy under the names of other programs and start as their children:
// it shows a window when asked, holds a running mark when asked (a socket bound to a name in the
// abstract namespace, at once or when a line "mark" arrives on its input, answered by "marked"),
// says "ready" and the id of its top-level window (0 without one) once it stands, and runs until
// its input closes or a signal ends it.
//
//   detect-test-child [--window=mapped|unmapped|child] [--ignore-term] [--mark=NAME]
//                     [--mark-on-input=NAME]

#include <xcb/xcb.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

xcb_window_t makeWindow(xcb_connection_t* connection, xcb_window_t parent, const xcb_screen_t* screen) {
    const xcb_window_t window = xcb_generate_id(connection);
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, window, parent, 10, 10, 120, 80, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    const uint32_t pid = uint32_t(getpid());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, "_NET_WM_PID"),
                        XCB_ATOM_CARDINAL, 32, 1, &pid);
    return window;
}

// Shows the window of the given kind; the connection stays open for the life of the process.
// Its top-level window, 0 when there is no display.
xcb_window_t showWindow(const std::string& kind) {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        return 0;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_window_t top = makeWindow(connection, screen->root, screen);
    if (kind == "mapped") {
        xcb_map_window(connection, top);
    } else if (kind == "child") {
        // Only a child window is shown, inside a top-level window that is not.
        xcb_map_window(connection, makeWindow(connection, top, screen));
    }
    // A round trip: everything asked for has been done by the server.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    return top;
}

// Binds the name in the abstract namespace for the life of the process; false when it is taken.
bool holdMark(const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (name.empty() || name.size() + 1 > sizeof(address.sun_path)) {
        return false;
    }
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    return fd >= 0 && bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    xcb_window_t window = 0;
    std::string markLater;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--ignore-term") {
            std::signal(SIGTERM, SIG_IGN);
        } else if (argument.rfind("--mark=", 0) == 0) {
            if (!holdMark(argument.substr(7))) {
                std::fputs("mark taken\n", stderr);
                return 3;
            }
        } else if (argument.rfind("--mark-on-input=", 0) == 0) {
            markLater = argument.substr(16);
        } else if (argument.rfind("--window=", 0) == 0 && (window = showWindow(argument.substr(9))) == 0) {
            std::fputs("no display\n", stderr);
            return 2;
        }
    }
    std::printf("ready %u\n", unsigned(window));
    std::fflush(stdout);
    std::string input;
    char buffer[256];
    ssize_t length;
    while ((length = read(STDIN_FILENO, buffer, sizeof(buffer))) > 0) {
        input.append(buffer, size_t(length));
        if (!markLater.empty() && input.find("mark\n") != std::string::npos) {
            std::puts(holdMark(markLater) ? "marked" : "mark taken");
            std::fflush(stdout);
            markLater.clear();
        }
    }
    return 0;
}
