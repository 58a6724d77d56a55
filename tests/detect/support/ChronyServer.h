#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace pellora::detect::test {

// chronyd serving time on a free UDP port of 127.0.0.1 as a local stratum-10 server, started with
// -x so it never touches the machine's clock; stopped with the object.
class ChronyServer {
public:
    ChronyServer();
    ~ChronyServer();
    ChronyServer(const ChronyServer&) = delete;
    ChronyServer& operator=(const ChronyServer&) = delete;

    bool isRunning() const { return port_ != 0; }
    int port() const { return port_; }
    // "127.0.0.1:port"
    QString server() const { return QString("127.0.0.1:%1").arg(port_); }
    QString log() const;

private:
    bool start(int port);

    QTemporaryDir folder_;
    QProcess process_;
    int port_ = 0;
};

// Whether a UDP socket of this network namespace is bound to 127.0.0.1:port.
bool isUdpPortBound(int port);
// A UDP port of 127.0.0.1 that nothing is bound to right now.
int pickFreeUdpPort();

}  // namespace pellora::detect::test
