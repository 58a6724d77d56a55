/*
 * Posts the fixed success feedback and turns the network result into one log line. sendSuccess()
 * starts the request and the single-shot timer; reply_ marks the post in flight and refuses a
 * second one. Both a normal end and a time-out arrive at replyFinished(), because timeOut() merely
 * aborts the reply, so finished() is emitted from one place.
 */
#include "engine/FeedbackPost.h"

#include <QNetworkRequest>

#include "engine/DetectPages.h"

namespace pellora::detect {

QByteArray FeedbackPost::successContent() {
    // Written out: the members keep this order, which a JSON object would sort.
    return QByteArray(R"({"type":"feedback","feel":1,"content":"","app":{"name":")") +
           DetectPages::productName().toUtf8() + R"("}})";
}

FeedbackPost::FeedbackPost(const QUrl& postAddress, int timeoutMs, const QSslConfiguration& tls,
                           QObject* parent)
    : QObject(parent),
      postAddress_(postAddress),
      timeoutMs_(timeoutMs),
      tls_(tls),
      manager_(this),
      timer_(this) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &FeedbackPost::timeOut);
}

FeedbackPost::~FeedbackPost() {
    if (reply_) {
        // Aborting emits the reply's finished signal at once; disconnecting first keeps it from
        // calling replyFinished() on an object that is being destroyed.
        reply_->disconnect(this);
        reply_->abort();
    }
}

bool FeedbackPost::sendSuccess() {
    if (reply_ || !DetectPages::isWebAddress(postAddress_)) {
        return false;
    }
    const QByteArray form = "article=" + QUrl::toPercentEncoding(QString::fromUtf8(successContent()));
    // The address carries the form as its query too.
    QUrl address = postAddress_;
    // Percent-encoding has left plain ASCII, so the Latin-1 conversion loses nothing, and the
    // query and the body carry the same text.
    address.setQuery(QString::fromLatin1(form), QUrl::StrictMode);
    QNetworkRequest request(address);
    request.setSslConfiguration(tls_);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    reply_ = manager_.post(request, form);
    connect(reply_, &QNetworkReply::finished, this, &FeedbackPost::replyFinished);
    timer_.start(timeoutMs_);
    return true;
}

void FeedbackPost::replyFinished() {
    timer_.stop();
    QNetworkReply* reply = reply_;
    // Cleared before the signal goes out, so a receiver of finished() may start the next post from
    // its slot.
    reply_ = nullptr;
    if (!reply) {
        return;
    }
    // The reply is still emitting its own signal here, so it must not be deleted directly.
    reply->deleteLater();
    const QNetworkReply::NetworkError error = reply->error();
    Q_EMIT finished(error == QNetworkReply::NoError
                        ? QString::fromUtf8(kSucceededLine)
                        : QString::fromUtf8(kFailedLine) + QString::number(int(error)));
}

// Aborting finishes the reply, which reports the aborted post (error 5, operation cancelled).
void FeedbackPost::timeOut() {
    if (reply_ && reply_->isRunning()) {
        reply_->abort();
    }
}

}  // namespace pellora::detect
