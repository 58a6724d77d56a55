// Time queries against chrony and against a fake server that sends what chrony would not.
#include "engine/NetworkTime.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QtEndian>

#include <unistd.h>

#include "ChronyServer.h"
#include "DetectTestSupport.h"
#include "UdpTimeFake.h"
#include "engine/DateCheck.h"
#include "support/GrowingTimeOut.h"

namespace pellora::detect {
namespace {

using Answer = test::UdpTimeFake::Answer;

// The fake's time: late on one day, so that its date differs from the next day's.
const QDateTime kServerTime(QDate(2024, 5, 1), QTime(23, 59, 30), Qt::UTC);

DetectSettings::Time servers(const QStringList& list, int answerMs = 300) {
    DetectSettings::Time settings;
    settings.servers = list;
    settings.connectTimeoutMs = 300;
    settings.answerTimeoutMs = answerMs;
    return settings;
}

QString closedServer() {
    return QString("127.0.0.1:%1").arg(test::pickFreeUdpPort());
}

TEST(NetworkTime, ChronyAnswersWithTheTimeOfDay) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "chronyd is started as root here";
    }
    test::ChronyServer chrony;
    ASSERT_TRUE(chrony.isRunning()) << chrony.log().toStdString();
    // The first server does not answer at all: the next one is asked.
    const NetworkTime time(servers({closedServer(), chrony.server()}, 20000));
    QDateTime utc;
    const QDateTime before = QDateTime::currentDateTimeUtc();
    ASSERT_TRUE(time.getNetworkTime(utc)) << chrony.log().toStdString();
    EXPECT_EQ(utc.timeSpec(), Qt::UTC);
    EXPECT_LE(qAbs(before.secsTo(utc)), 5);
}

TEST(NetworkTime, OnlyAUsableAnswerCounts) {
    const struct {
        std::vector<Answer> answers;
        bool usable;
    } cases[] = {
        {{Answer::Good}, true},
        {{}, false},
        {{Answer::Short}, false},
        {{Answer::ClientMode}, false},
        {{Answer::Stratum0}, false},
        {{Answer::Stratum16}, false},
        {{Answer::LeapAlarm}, false},
        {{Answer::WrongOriginate}, false},
        // A bad datagram first does not hide the real answer behind it.
        {{Answer::WrongOriginate, Answer::Good}, true},
    };
    // Eight hours east of UTC: a request stamped with the local time would be that far off.
    const test::ScopedEnvironment zone("TZ", QByteArray("CST-8"));
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.answers.size() << " answers, usable: " << c.usable);
        // A usable answer ends the wait at once; the others are waited for until the time-out, and
        // show something only when they came before it.
        const int timeoutMs = pellora::test::withGrowingTimeOut(300, 20000, [&](int shortMs) {
            test::UdpTimeFake server(c.answers, kServerTime);
            QDateTime utc;
            const NetworkTime time(servers({server.server()}, c.usable ? 20000 : shortMs));
            const bool answered = time.queryNtpTime(server.server(), utc);
            if (!c.usable && server.sent() < int(c.answers.size())) {
                return false;
            }
            EXPECT_EQ(answered, c.usable);
            if (c.usable) {
                EXPECT_EQ(utc, kServerTime);
            }
            // What the server received: one request of ours, stamped with the current UTC time.
            EXPECT_TRUE(server.waitForRequests(1));
            const std::vector<QByteArray> requests = server.requests();
            if (requests.size() != 1u) {
                ADD_FAILURE() << requests.size() << " requests";
                return true;
            }
            EXPECT_EQ(requests[0].size(), 48);
            EXPECT_EQ(quint8(requests[0][0]), 0x1B);
            const qint64 sent = qint64(qFromBigEndian<quint32>(requests[0].constData() + 40)) - 2208988800LL;
            EXPECT_LE(qAbs(sent - QDateTime::currentSecsSinceEpoch()), 5);
            return true;
        });
        EXPECT_NE(timeoutMs, 0) << "the server never answered within the time-out";
    }
}

TEST(NetworkTime, AnAnswerAfterTheTimeOutCountsAsNone) {
    test::UdpTimeFake server({Answer::Good}, kServerTime);
    server.hold();
    QDateTime utc;
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(NetworkTime(servers({server.server()}, 300)).queryNtpTime(server.server(), utc));
    EXPECT_GE(elapsed.elapsed(), 300) << "the query gave up before its time-out";
    // The server did answer the request: after the query had given up.
    ASSERT_TRUE(server.waitForRequests(1));
    server.release();
    EXPECT_EQ(server.sent(), 1);
    EXPECT_FALSE(utc.isValid());
}

TEST(NetworkTime, ServersThatCannotAnswerAreSkipped) {
    QDateTime utc;
    EXPECT_FALSE(NetworkTime(servers({"", "not a server:x", "[::1", "127.0.0.1:99999"})).getNetworkTime(utc));
    EXPECT_FALSE(NetworkTime(servers({})).getNetworkTime(utc));
    // A closed port refuses at once: the query ends long before its answer time-out.
    QElapsedTimer elapsed;
    elapsed.start();
    test::UdpTimeFake server({Answer::Good}, kServerTime);
    EXPECT_TRUE(NetworkTime(servers({closedServer(), server.server()}, 60000)).getNetworkTime(utc));
    EXPECT_LT(elapsed.elapsed(), 60000);
}

TEST(DateCheck, ComparesDatesAndSetsTheClockOnlyWhenItMay) {
    const QString u1 = QString::fromUtf8("系统时间与网络时间一致");
    const struct {
        const char* name;
        QDateTime local;
        bool maySet;
        bool serverAnswers;
        QStringList report;
        bool set;
        // The clock is set to a fresh answer: a second query.
        size_t queries;
    } cases[] = {
        {"same date, other time of day",
         QDateTime(QDate(2024, 5, 1), QTime(0, 0, 1), Qt::UTC),
         true,
         true,
         {u1},
         false,
         1},
        {"a day off, may set",
         QDateTime(QDate(2024, 5, 2), QTime(0, 0, 1), Qt::UTC),
         true,
         true,
         {QString::fromUtf8("系统时间与网络时间不一致，已经修正为网络时间")},
         true,
         2},
        {"a day off, may not set",
         QDateTime(QDate(2024, 4, 30), QTime(23, 59, 30), Qt::UTC),
         false,
         true,
         {"send_date_detect_failed", QString::fromUtf8("系统时间与网络时间不一致，未能修正系统时间")},
         false,
         1},
        {"no server answers",
         QDateTime(QDate(2024, 5, 1), QTime(12, 0), Qt::UTC),
         true,
         false,
         {"send_date_detect_failed", QString::fromUtf8("无法获取到网络时间")},
         false,
         1},
    };
    for (const auto& c : cases) {
        test::UdpTimeFake server(c.serverAnswers ? std::vector<Answer>{Answer::Good} : std::vector<Answer>{},
                                 kServerTime);
        auto clock = std::make_shared<test::FakeClock>(c.local, c.maySet);
        DateCheck check(servers({server.server()}, c.serverAnswers ? 20000 : 300), clock);
        QSignalSpy finished(&check, &DateCheck::finished);
        ASSERT_TRUE(check.start());
        EXPECT_FALSE(check.start()) << "one check at a time";
        // The report comes back through the event loop, never inside start().
        EXPECT_TRUE(finished.isEmpty());
        ASSERT_TRUE(finished.wait(20000)) << c.name;
        EXPECT_EQ(finished.front().front().value<StepReport>().describe(), c.report) << c.name;
        EXPECT_EQ(clock->setTimes(), c.set ? QList<QDateTime>{kServerTime} : QList<QDateTime>{}) << c.name;
        EXPECT_EQ(server.requests().size(), c.queries) << c.name;
        EXPECT_FALSE(check.isRunning());
    }
}

}  // namespace
}  // namespace pellora::detect
