/*
 * Tries a list of addresses one after another with GET requests until one is reachable, and tells
 * one callback the outcome. ping() fills the queue and startNext() takes an address from it; the
 * finished reply or the timer leads to report(), which either calls the callback or goes back to
 * startNext(). The reply, the queue and the callback belong to one run, so a new ping() gives up
 * the old request before it replaces them.
 */
#include "engine/Ping.h"

#include <QSslSocket>
#include <QUrl>

#include "engine/DetectPages.h"
#include "engine/Diagnostics.h"

namespace pellora::detect {

namespace {

// 405 and 401 reach Qt as errors although the host has answered, so both are let through by name.
bool isReachable(QNetworkReply::NetworkError error) {
    // No error covers redirects too: they are not followed, the answer alone shows the host.
    return error == QNetworkReply::NoError || error == QNetworkReply::ContentOperationNotPermittedError ||
           error == QNetworkReply::AuthenticationRequiredError;
}

}  // namespace

Ping::Ping(int timeoutMs, const QSslConfiguration& tls, QObject* parent)
    : QObject(parent), timeoutMs_(timeoutMs), manager_(new QNetworkAccessManager(this)), timer_(this) {
    request_.setSslConfiguration(tls);
    request_.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &Ping::timeOut);
}

void Ping::ping(const QString& url, std::shared_ptr<PingCallBack> callback) {
    ping(QStringList{url}, std::move(callback));
}

void Ping::ping(const QStringList& urls, std::shared_ptr<PingCallBack> callback) {
    // This comes before the new callback is stored, or the old request could report its outcome to
    // it.
    stopInFlight();
    callback_ = std::move(callback);
    queue_ = urls;
    startNext();
}

void Ping::startNext() {
    qCDebug(detectDiagnostics) << "support SSL :" << QSslSocket::supportsSsl();
    // report() comes here only with addresses left, so the queue is empty only when ping() got an
    // empty list; neither callback method runs then.
    if (queue_.isEmpty()) {
        return;
    }
    const QUrl url(queue_.takeFirst());
    if (!DetectPages::isWebAddress(url)) {
        report(false, "unsupported address");
        return;
    }
    request_.setUrl(url);
    reply_ = manager_->get(request_);
    connect(reply_, &QNetworkReply::finished, this, &Ping::replyFinished);
    connect(reply_, &QNetworkReply::errorOccurred, this, &Ping::onError);
    timer_.start(timeoutMs_);
    // The lookup only feeds the diagnostic output; its result has no part in the outcome.
    QHostInfo::lookupHost(url.host(), this, &Ping::printResults);
}

void Ping::replyFinished() {
    QNetworkReply* reply = reply_;
    if (!reply || sender() != reply) {
        return;
    }
    timer_.stop();
    // Cleared before report(), which may store the next reply here. deleteLater() leaves this one
    // readable for the lines below.
    reply_ = nullptr;
    reply->deleteLater();
    const QNetworkReply::NetworkError error = reply->error();
    report(isReachable(error), reply->errorString());
}

void Ping::timeOut() {
    // An active timer has been started again for a later request, so this time-out is not about
    // the current one.
    if (timer_.isActive()) {
        return;
    }
    stopInFlight();
    report(false, kTimedOut);
}

// Gives up the request in flight without a report: its late answer is never looked at.
void Ping::stopInFlight() {
    timer_.stop();
    if (QNetworkReply* reply = reply_) {
        // abort() emits finished, so the pointer is cleared and the signals are cut first;
        // otherwise replyFinished() would report the request given up.
        reply_ = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
}

void Ping::report(bool ok, const QString& error) {
    // The callback may start the next probe, which replaces it: keep it alive for this call.
    const std::shared_ptr<PingCallBack> callback = callback_;
    if (ok) {
        queue_.clear();
        if (callback) {
            callback->onSuccess();
        }
    } else if (queue_.isEmpty()) {
        if (callback) {
            callback->onFailed(error);
        }
    } else {
        startNext();
    }
}

void Ping::onError(QNetworkReply::NetworkError code) {
    const auto* reply = qobject_cast<QNetworkReply*>(sender());
    qCDebug(detectDiagnostics) << "probe error" << int(code) << (reply ? reply->errorString() : QString());
}

void Ping::printResults(const QHostInfo& info) {
    if (info.error() != QHostInfo::NoError) {
        qCDebug(detectDiagnostics) << info.hostName() << "Lookup failed:" << info.errorString();
        return;
    }
    qCDebug(detectDiagnostics) << info.hostName() << info.addresses();
}

}  // namespace pellora::detect
