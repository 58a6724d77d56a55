#pragma once

#include <QByteArray>
#include <QProcess>
#include <vector>

namespace pellora::detect::test {

// An X server of the test's own (Xvfb on a display number it picks itself), stopped with the
// object; no window manager runs on it.
class XvfbServer {
public:
    XvfbServer();
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool isRunning() const { return !display_.isEmpty(); }
    // ":N"
    const QByteArray& display() const { return display_; }
    // Sets the window manager's stacking list of the root window (bottom-most first), as a window
    // manager would.
    bool setStacking(const std::vector<quint32>& windows) const;

private:
    QProcess process_;
    QByteArray display_;
};

}  // namespace pellora::detect::test
