#pragma once

#include <QByteArray>

#include "platform/IWindowList.h"

namespace pellora::detect {

// The windows of an X display, read through xcb: the window manager's client list in stacking
// order (_NET_CLIENT_LIST_STACKING) or, without a window manager, the root window's children;
// a window counts when it is viewable and names its process (_NET_WM_PID). Without a display
// that answers the windows cannot be listed; nor in a Wayland session, whose X display holds
// only the windows of the programs that speak X.
class XcbWindowList : public IWindowList {
public:
    // An empty name means the session's display ($DISPLAY); a display named here is taken to
    // hold every window.
    explicit XcbWindowList(const QByteArray& display = QByteArray());

    std::optional<std::vector<qint64>> visibleWindowProcesses() const override;

private:
    QByteArray display_;
};

}  // namespace pellora::detect
