#include "engine/NetworkTime.h"

#include <QDeadlineTimer>
#include <QUdpSocket>
#include <QUrl>

#include "engine/Diagnostics.h"
#include "engine/SntpPacket.h"
#include "platform/ISystemClock.h"

namespace pellora::detect {

namespace {

constexpr int kNtpPort = 123;

// What the datagrams waiting on the socket hold: a usable answer, nothing usable, or the news
// that the server's port is closed.
struct Received {
    std::optional<quint32> seconds;
    bool refused = false;
};

Received readAnswers(QUdpSocket& socket, const QByteArray& request) {
    Received received;
    // A socket that is readable without a datagram holds the error of its closed port: the first
    // read brings it out (asking for the datagram's size first would swallow it). SNTP messages
    // are far smaller than the buffer.
    do {
        QByteArray datagram(1024, '\0');
        const qint64 size = socket.readDatagram(datagram.data(), datagram.size());
        if (size < 0) {
            received.refused = socket.error() == QAbstractSocket::ConnectionRefusedError;
            break;
        }
        datagram.truncate(int(size));
        if (const std::optional<quint32> answer = SntpPacket::answerUnixSeconds(datagram, request)) {
            received.seconds = answer;
        }
    } while (socket.hasPendingDatagrams());
    return received;
}

}  // namespace

NetworkTime::NetworkTime(const DetectSettings::Time& settings) : settings_(settings) {}

bool NetworkTime::queryNtpTime(const QString& server, QDateTime& utc) const {
    const QUrl address("ntp://" + server.trimmed(), QUrl::StrictMode);
    if (!address.isValid() || address.host().isEmpty() || !address.path().isEmpty()) {
        return false;
    }
    QUdpSocket socket;
    socket.connectToHost(address.host(), quint16(address.port(kNtpPort)));
    if (!socket.waitForConnected(settings_.connectTimeoutMs)) {
        return false;
    }
    const QByteArray request = SntpPacket::request(QDateTime::currentDateTimeUtc());
    if (socket.write(request) != request.size()) {
        return false;
    }
    // An answer that is not usable counts as none: the real one may still come.
    const QDeadlineTimer deadline(settings_.answerTimeoutMs);
    while (!deadline.hasExpired() && socket.waitForReadyRead(int(deadline.remainingTime()))) {
        const Received received = readAnswers(socket, request);
        if (received.seconds) {
            utc = unixTimeToSystemTime(*received.seconds);
            qCDebug(detectDiagnostics) << "network time of" << server << utc.toString(Qt::ISODate);
            return true;
        }
        if (received.refused) {
            return false;
        }
    }
    return false;
}

bool NetworkTime::getNetworkTime(QDateTime& utc) const {
    for (const QString& server : settings_.servers) {
        if (queryNtpTime(server, utc)) {
            return true;
        }
    }
    return false;
}

QDateTime NetworkTime::unixTimeToSystemTime(quint32 secondsSince1970) {
    return QDateTime::fromSecsSinceEpoch(qint64(secondsSince1970), Qt::UTC);
}

bool getLocalSystemTime(const ISystemClock& clock, QDateTime& utc) {
    utc = clock.nowUtc();
    return true;
}

bool syncSystemTime(const NetworkTime& time, ISystemClock& clock) {
    if (!clock.maySetTime()) {
        return false;
    }
    QDateTime utc;
    return time.getNetworkTime(utc) && clock.setUtc(utc);
}

}  // namespace pellora::detect
