#pragma once

#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QStringList>
#include <QTimer>
#include <memory>

#include "engine/PingCallBack.h"

namespace pellora::detect {

// The reachability probe: an address counts as reachable when a GET of it is answered within the
// time-out, with a success, a redirect, 401 or 405 (any answer but 403, 404 and other errors
// shows that the host is there). One request is in flight at a time; addresses that are not
// http or https are never requested and count as unreachable.
class Ping : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kTimedOut = "connection timed out";

    explicit Ping(int timeoutMs = 3000,
                  const QSslConfiguration& tls = QSslConfiguration::defaultConfiguration(),
                  QObject* parent = nullptr);

    // The callback replaces the previous one (and a probe still in flight is given up silently).
    void ping(const QString& url, std::shared_ptr<PingCallBack> callback);
    void ping(const QStringList& urls, std::shared_ptr<PingCallBack> callback);

private:
    void startNext();
    void report(bool ok, const QString& error);
    void stopInFlight();
    void replyFinished();
    void timeOut();
    void onError(QNetworkReply::NetworkError code);
    void printResults(const QHostInfo& info);

    int timeoutMs_;
    QNetworkAccessManager* manager_;
    QNetworkRequest request_;
    QPointer<QNetworkReply> reply_;
    QTimer timer_;
    QStringList queue_;
    std::shared_ptr<PingCallBack> callback_;
};

}  // namespace pellora::detect
