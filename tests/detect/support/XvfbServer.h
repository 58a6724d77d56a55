#pragma once

#include <QByteArray>
#include <QProcess>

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

private:
    QProcess process_;
    QByteArray display_;
};

}  // namespace pellora::detect::test
