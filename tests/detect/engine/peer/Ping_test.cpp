// The reachability probe against nginx (answers of every kind, a redirect), a closed port, a
// socket that never answers, and a server that answers too late.
#include "engine/Ping.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "engine/BaiduCallback.h"
#include "engine/HostListProbe.h"
#include "engine/TlsTrust.h"
#include "support/GrowingTimeOut.h"
#include "support/NginxServer.h"
#include "support/PeerProcess.h"
#include "support/TestCa.h"

namespace pellora::detect {
namespace {

using pellora::test::NginxServer;

class RecordingCallback : public PingCallBack {
public:
    void onSuccess() override { outcomes << "success"; }
    void onFailed(const QString& error) override { outcomes << "failed: " + error; }
    QStringList outcomes;
};

NginxServer::Options statusServer() {
    NginxServer::Options options;
    options.serverDirectives = R"(
    location = /ok { return 200 "ok"; }
    location = /s401 { add_header WWW-Authenticate 'Basic realm="pellora"' always; return 401; }
    location = /s405 { return 405; }
    location = /s403 { return 403; }
    location = /s404 { return 404; }
    location = /moved { return 302 /ok; }
)";
    return options;
}

// A port that accepts connections and never says a word.
class SilentSocket {
public:
    SilentSocket() {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(fd_, 16);
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~SilentSocket() { close(fd_); }
    QString url() const { return QString("https://127.0.0.1:%1/").arg(port_); }

private:
    int fd_ = -1;
    int port_ = 0;
};

class PingTest : public testing::Test {
protected:
    // Answers come at once; only the probes of servers that never answer wait for the time-out.
    PingTest() : nginx(statusServer()), ping(20000, tls()), shortPing(300, tls()) {}
    static QSslConfiguration tls() { return tlsConfiguration(QString::fromStdString(ca())); }
    static std::string ca() { return pellora::test::TestCa::instance().caFile(); }
    QString url(const char* path) const { return QString::fromStdString(nginx.url(path)); }
    static QString closedUrl() { return QString("https://127.0.0.1:%1/").arg(pellora::test::pickFreePort()); }

    QStringList probe(const QStringList& urls) { return probeWith(ping, urls); }
    static QStringList probeWith(Ping& probe, const QStringList& urls) {
        auto callback = std::make_shared<RecordingCallback>();
        probe.ping(urls, callback);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !callback->outcomes.isEmpty(); }, 20000));
        return callback->outcomes;
    }

    NginxServer nginx;
    Ping ping;
    Ping shortPing;
};

TEST_F(PingTest, AnAnswerShowsTheHostExceptForbiddenAndNotFound) {
    SilentSocket silent;
    const struct {
        QString url;
        QString outcome;
    } cases[] = {
        {url("/ok"), "success"},
        {url("/s401"), "success"},
        {url("/s405"), "success"},
        {url("/moved"), "success"},
        {url("/s403"), "failed: "},
        {url("/s404"), "failed: "},
        {closedUrl(), "failed: Connection refused"},
        {"file:///etc/hostname", "failed: unsupported address"},
        {"ubrdovi://type=openWebsite", "failed: unsupported address"},
    };
    for (const auto& c : cases) {
        const QStringList outcomes = probe({c.url});
        ASSERT_EQ(outcomes.size(), 1) << c.url.toStdString();
        EXPECT_TRUE(outcomes.front().startsWith(c.outcome))
            << c.url.toStdString() << ": " << outcomes.front().toStdString();
    }
    EXPECT_EQ(probeWith(shortPing, {silent.url()}), QStringList{"failed: connection timed out"});
    // The redirect counted as it came: its target was never asked for.
    EXPECT_TRUE(nginx.accessLogShows("\"GET /s404 "));
    EXPECT_EQ(nginx.accessLog().find("GET /ok "), nginx.accessLog().rfind("GET /ok "));
}

TEST_F(PingTest, ServerOfAnUntrustedCaIsNotReached) {
    Ping systemTrust(20000);
    auto callback = std::make_shared<RecordingCallback>();
    systemTrust.ping(url("/ok"), callback);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !callback->outcomes.isEmpty(); }, 20000));
    EXPECT_TRUE(callback->outcomes.front().startsWith("failed: "))
        << callback->outcomes.front().toStdString();
}

TEST_F(PingTest, AListEndsAtItsFirstReachableAddressOrFailsWithItsLast) {
    EXPECT_EQ(probe({url("/s404"), url("/ok"), url("/s401")}), QStringList{"success"});
    ASSERT_TRUE(nginx.accessLogShows("\"GET /ok "));
    EXPECT_EQ(nginx.accessLog().find("/s401"), std::string::npos);
    EXPECT_EQ(probe({url("/s403"), closedUrl()}), QStringList{"failed: Connection refused"});
}

TEST_F(PingTest, LocalNetworkReportNamesTheSecondReferenceSite) {
    const auto run = [&](const QStringList& urls) {
        StepReport report;
        int calls = 0;
        ping.ping(urls, std::make_shared<BaiduCallback>(urls.value(1), [&](const StepReport& r) {
                      report = r;
                      ++calls;
                  }));
        EXPECT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 20000));
        EXPECT_EQ(calls, 1);
        return report.describe();
    };
    EXPECT_EQ(run({url("/ok"), url("/s404")}), QStringList({"send_local_network_detect_success",
                                                            QString::fromUtf8("可连接到") + url("/s404")}));
    const QString closed = closedUrl();
    EXPECT_EQ(run({url("/s403"), closed}),
              QStringList({"send_local_network_detect_failed",
                           QString::fromUtf8("无法连接到") + closed + " : Connection refused"}));
}

TEST_F(PingTest, HostListProbesEveryHostInTurn) {
    const QString closed = closedUrl();
    QStringList reports;
    bool ended = false;
    HostListProbe hosts(
        ping, [&](const StepReport& report) { reports << report.describe(); }, [&] { ended = true; });
    hosts.probeUrlList({url("/ok"), url("/s404"), closed});
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 20000));
    ASSERT_EQ(reports.size(), 5);
    EXPECT_EQ(reports[0], QString::fromUtf8("可连接到") + url("/ok"));
    EXPECT_EQ(reports[1], "send_jov_cloud_service_hosts_cannot_connect");
    EXPECT_TRUE(reports[2].startsWith(QString::fromUtf8("无法连接到") + url("/s404") + " : "));
    EXPECT_EQ(reports[3], "send_jov_cloud_service_hosts_cannot_connect");
    EXPECT_EQ(reports[4], QString::fromUtf8("无法连接到") + closed + " : Connection refused");
    EXPECT_TRUE(nginx.accessLogShows("\"GET /s404 "));

    ended = false;
    hosts.probeUrlList({});
    EXPECT_TRUE(ended);
}

// A server that has the request but answers only after the probe gave up: the probe reports the
// time-out once, ignores the late answer and goes on to the next address. The probe's one
// time-out must also leave nginx room to answer that next probe; a run in which the request did
// not reach the late server, or nginx did not answer in time, is made again with a longer one.
TEST_F(PingTest, AnAnswerAfterTheTimeOutIsIgnored) {
    const int timeoutMs = pellora::test::withGrowingTimeOut(300, 20000, [&](int shortMs) {
        Ping probe(shortMs, tls());
        QTcpServer late;
        EXPECT_TRUE(late.listen(QHostAddress::LocalHost));
        auto callback = std::make_shared<RecordingCallback>();
        QElapsedTimer elapsed;
        elapsed.start();
        probe.ping(QString("http://127.0.0.1:%1/").arg(late.serverPort()), callback);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !callback->outcomes.isEmpty(); }, shortMs + 20000));
        const qint64 waited = elapsed.elapsed();
        if (!late.hasPendingConnections()) {
            late.waitForNewConnection(0);
        }
        QTcpSocket* held = late.nextPendingConnection();
        if (!held || (held->bytesAvailable() == 0 && !held->waitForReadyRead(0))) {
            return false;  // the probe gave up before its request was out
        }
        EXPECT_EQ(callback->outcomes, QStringList{"failed: connection timed out"});
        // Qt's coarse timers may fire up to 5% early.
        EXPECT_GE(waited, shortMs * 95 / 100) << "the probe gave up before its time-out";
        // The answer comes now, after the probe gave up.
        held->write("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
        held->flush();
        const QStringList next = probeWith(probe, {url("/ok")});
        if (next == QStringList{"failed: connection timed out"}) {
            return false;
        }
        EXPECT_EQ(next, QStringList{"success"});
        EXPECT_EQ(callback->outcomes.size(), 1);
        return true;
    });
    EXPECT_NE(timeoutMs, 0) << "no run left the servers room enough";
}

}  // namespace
}  // namespace pellora::detect
