#pragma once

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

namespace pellora::detect {

// The success feedback a run that found nothing posts to the feedback server: a form post whose
// one field "article" holds a small JSON text, given up after a time-out. Its outcome is one
// detect-log line per post.
class FeedbackPost : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kSucceededLine = "成功反馈接口调用成功";
    static constexpr const char* kFailedLine = "成功反馈接口调用失败, 错误码为：";

    // {"type":"feedback","feel":1,"content":"","app":{"name":"Jov登录诊断"}}
    static QByteArray successContent();

    FeedbackPost(const QUrl& postAddress, int timeoutMs, const QSslConfiguration& tls,
                 QObject* parent = nullptr);
    ~FeedbackPost() override;

    // Starts the post; false (and no line) when the address is not a web address or a post is
    // still in flight.
    bool sendSuccess();
    bool isRunning() const { return reply_ != nullptr; }

Q_SIGNALS:
    // Once per post: the detect-log line of its outcome.
    void finished(const QString& line);

private:
    void replyFinished();
    void timeOut();

    QUrl postAddress_;
    int timeoutMs_;
    QSslConfiguration tls_;
    QNetworkAccessManager manager_;
    QPointer<QNetworkReply> reply_;
    QTimer timer_;
};

}  // namespace pellora::detect
