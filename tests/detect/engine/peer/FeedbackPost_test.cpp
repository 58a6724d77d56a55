// The success feedback post against a loopback server that records it.
#include "engine/FeedbackPost.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QUrlQuery>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/DetectPages.h"
#include "support/PeerProcess.h"
#include "support/PlainHttpStandIn.h"

namespace pellora::detect {
namespace {

using pellora::test::PlainHttpStandIn;
using pellora::test::StandInAnswer;

const QString kSucceeded = QString::fromUtf8("成功反馈接口调用成功");
const QString kFailed = QString::fromUtf8("成功反馈接口调用失败, 错误码为：");

// Sends one post, waits for its end and returns the reported line, or an empty string if none
// came. The spy is connected before sending so that no signal is missed. The second send has to be
// refused while the first is under way.
QString post(FeedbackPost& feedback, int* signals = nullptr) {
    QSignalSpy finished(&feedback, &FeedbackPost::finished);
    EXPECT_TRUE(feedback.sendSuccess());
    EXPECT_FALSE(feedback.sendSuccess()) << "one post at a time";
    EXPECT_TRUE(finished.wait(20000));
    // Anything else the reply still reports arrives now.
    QCoreApplication::processEvents();
    // Counted after the remaining events have run, so a second finished signal for the same post
    // would show as 2.
    if (signals) {
        *signals = int(finished.size());
    }
    return finished.isEmpty() ? QString() : finished.front().front().toString();
}

// Lets DetectPages build the address from the base, so the tests post to the path and query it
// produces.
QUrl address(const std::string& base) {
    return DetectPages(DetectSettings::Pages{QString::fromStdString(base), QString(), 3000}).feedbackPost();
}

TEST(FeedbackPost, PostsTheSuccessFeedbackAsAForm) {
    PlainHttpStandIn server;
    server.route("POST", "/articles", [](const auto&) { return StandInAnswer::json("{\"result\":\"ok\"}"); });
    FeedbackPost feedback(address(server.url()), 20000, QSslConfiguration::defaultConfiguration());
    int signals = 0;
    EXPECT_EQ(post(feedback, &signals), kSucceeded);
    EXPECT_EQ(signals, 1);

    // Stops the test here if nothing arrived, since front() on an empty list is undefined.
    ASSERT_EQ(server.requestCount(), 1u);
    const auto request = server.requests().front();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    const QByteArray body = QByteArray::fromStdString(request.body);
    ASSERT_TRUE(body.startsWith("article="));
    // The 8 skips "article="; the rest is percent-encoded JSON.
    EXPECT_EQ(QByteArray::fromPercentEncoding(body.mid(8)),
              QByteArray(R"({"type":"feedback","feel":1,"content":"","app":{"name":"Jov登录诊断"}})"));
    // The address carries the same form as its query.
    EXPECT_EQ(request.target, "/articles?" + request.body);
}

TEST(FeedbackPost, EveryFailureGivesOneLineWithItsErrorCode) {
    PlainHttpStandIn server;
    server.route("POST", "/articles", [](const auto&) { return StandInAnswer::text(500, "broken"); });
    // Accepts connections and never answers.
    const int silent = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in bound{};
    bound.sin_family = AF_INET;
    // The port stays 0, so the system picks a free one, which getsockname() reads back below.
    bound.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(bound);
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&bound), sizeof(bound)), 0);
    // The kernel completes connections for a listening socket by itself, so a client connects
    // although accept() is never called.
    listen(silent, 4);
    getsockname(silent, reinterpret_cast<sockaddr*>(&bound), &length);

    const struct {
        std::string server;
        int code;
    } cases[] = {
        {server.url(), int(QNetworkReply::InternalServerError)},
        {"http://127.0.0.1:" + std::to_string(pellora::test::pickFreePort()),
         int(QNetworkReply::ConnectionRefusedError)},
        {"http://127.0.0.1:" + std::to_string(ntohs(bound.sin_port)),
         int(QNetworkReply::OperationCanceledError)},
    };
    for (const auto& c : cases) {
        // The limit of 300 ms is what ends the post to the silent server, reported as a cancelled
        // operation.
        FeedbackPost feedback(address(c.server), 300, QSslConfiguration::defaultConfiguration());
        int signals = 0;
        EXPECT_EQ(post(feedback, &signals), kFailed + QString::number(c.code)) << c.server;
        EXPECT_EQ(signals, 1) << c.server;
    }
    close(silent);
    // Only the first case reaches this server, so a post answered with 500 is not sent again.
    EXPECT_EQ(server.requestCount(), 1u);
}

// An empty, a file and an ftp address are refused by sendSuccess() itself, and no post is left
// running.
TEST(FeedbackPost, OnlyAWebAddressIsPostedTo) {
    for (const QUrl& target :
         {QUrl(), QUrl::fromLocalFile("/tmp/articles"), QUrl("ftp://127.0.0.1/articles")}) {
        FeedbackPost feedback(target, 300, QSslConfiguration::defaultConfiguration());
        EXPECT_FALSE(feedback.sendSuccess()) << target.toString().toStdString();
        EXPECT_FALSE(feedback.isRunning());
    }
}

}  // namespace
}  // namespace pellora::detect
