/*
 * Starts an X server as a child process, reads the display number it prints to learn the address
 * that clients connect to, and stops the process in the destructor. The constructor leaves
 * display_ empty if no whole line arrives, and isRunning() reports just that. setStacking() opens
 * and closes a connection of its own on each call, using the stored address.
 */
#include "XvfbServer.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace pellora::detect::test {

XvfbServer::XvfbServer() {
    // Xvfb writes the display number it took to the descriptor it is given once it accepts
    // clients: its standard output here.
    process_.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "320x240x24"});
    QByteArray output;
    while (!output.contains('\n') && process_.waitForReadyRead(20000)) {
        output += process_.readAllStandardOutput();
    }
    if (output.contains('\n')) {
        display_ = ":" + output.trimmed();
    }
}

XvfbServer::~XvfbServer() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
}

bool XvfbServer::setStacking(const std::vector<quint32>& windows) const {
    xcb_connection_t* connection = xcb_connect(display_.constData(), nullptr);
    bool set = !xcb_connection_has_error(connection);
    if (set) {
        const char* name = "_NET_CLIENT_LIST_STACKING";
        xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        set = atom != nullptr;
        if (set) {
            xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, atom->atom, XCB_ATOM_WINDOW, 32,
                                uint32_t(windows.size()), windows.data());
            // The reply to this request comes only after the server has handled the property
            // change sent before it, so the list is in place when the method returns.
            std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        }
        std::free(atom);
    }
    xcb_disconnect(connection);
    return set;
}

}  // namespace pellora::detect::test
