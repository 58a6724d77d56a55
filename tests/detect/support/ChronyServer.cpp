/*
 * Writes a configuration into a temporary folder, runs chronyd on it in the foreground and takes
 * it as ready once its port shows up in the kernel's UDP table. The port is picked and released
 * before chronyd binds it, so another process can take it in between; the constructor therefore
 * tries up to five times, each with a newly picked port. port_ stays 0 until a start succeeds.
 */
#include "ChronyServer.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pellora::detect::test {

ChronyServer::ChronyServer() {
    for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
        if (!start(pickFreeUdpPort())) {
            // chronyd may still run without having bound the port, and a QProcess cannot be
            // started again before its process has ended.
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
}

ChronyServer::~ChronyServer() {
    if (process_.state() != QProcess::NotRunning) {
        process_.terminate();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }
}

bool ChronyServer::start(int port) {
    const QString conf = folder_.filePath("chrony.conf");
    QFile file(conf);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    // The pid file in the own folder and the closed command port keep this daemon from colliding
    // with a chronyd of the machine.
    file.write(QString("port %1\n"
                       "bindaddress 127.0.0.1\n"
                       "allow 127.0.0.1\n"
                       "local stratum 10\n"
                       "cmdport 0\n"
                       "pidfile %2\n")
                   .arg(port)
                   .arg(folder_.filePath("chronyd.pid"))
                   .toUtf8());
    file.close();
    process_.setProcessChannelMode(QProcess::MergedChannels);
    process_.setStandardOutputFile(folder_.filePath("chronyd.log"));
    process_.start(QStringLiteral("/usr/sbin/chronyd"), {"-x", "-d", "-f", conf});
    if (!process_.waitForStarted(10000)) {
        return false;
    }
    // chronyd binds its port once it is ready to answer.
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
        if (isUdpPortBound(port)) {
            port_ = port;
            return true;
        }
        QThread::msleep(10);
    }
    return false;
}

QString ChronyServer::log() const {
    QFile file(folder_.filePath("chronyd.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

bool isUdpPortBound(int port) {
    QFile table("/proc/net/udp");
    if (!table.open(QIODevice::ReadOnly)) {
        return false;
    }
    // The table prints address and port in hex, the address with its bytes reversed on a
    // little-endian machine: port 40000 is looked for as "0100007F:9C40".
    const QByteArray address = QString("0100007F:%1").arg(port, 4, 16, QChar('0')).toUpper().toLatin1();
    return table.readAll().contains(" " + address + " ");
}

int pickFreeUdpPort() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    // Binding to port 0 lets the kernel choose a free port, which getsockname() then reports; 0 is
    // returned when a step fails.
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    if (fd >= 0) {
        close(fd);
    }
    return port;
}

}  // namespace pellora::detect::test
