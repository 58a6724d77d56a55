/*
 * Checks the bytes of a 48-byte time request and which answers to it yield a time. The fake builds
 * an answer of a chosen kind directly from the request, and answerUnixSeconds() judges it against
 * that same request. Two requests for one moment differ in their low bits, so a test has to keep
 * the one it made.
 */
#include "engine/SntpPacket.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include "UdpTimeFake.h"

namespace pellora::detect {
namespace {

using Answer = test::UdpTimeFake::Answer;

const QDateTime kNow(QDate(2024, 5, 1), QTime(9, 3, 7, 250), Qt::UTC);

TEST(SntpPacket, RequestIsAVersion3ClientQueryStampedWithTheUtcTime) {
    const QByteArray request = SntpPacket::request(kNow);
    ASSERT_EQ(request.size(), 48);
    // The first byte, 0x1b, is 00 011 011 in bits: no leap warning, version 3, mode 3 for a
    // client.
    const QByteArray head = QByteArray::fromHex(
        "1b0004fa"
        "00010000"
        "00010000");
    EXPECT_EQ(request.left(12), head);
    EXPECT_EQ(request.mid(12, 28), QByteArray(28, '\0'));
    // 2024-05-01 09:03:07 UTC is 3923542987 seconds after 1900-01-01.
    EXPECT_EQ(request.mid(40, 4).toHex(), QByteArray::number(3923542987u, 16));
    // A quarter of a second, give or take the random bits below the milliseconds.
    const quint32 fraction = qFromBigEndian<quint32>(request.constData() + 44);
    EXPECT_NEAR(double(fraction) / 4294967296.0, 0.25, 0.001);
    // Two requests of the same millisecond still differ, so an answer cannot be guessed.
    EXPECT_NE(SntpPacket::request(kNow).mid(40, 8), request.mid(40, 8));
}

TEST(SntpPacket, OnlyAUsableAnswerToThisRequestGivesATime) {
    const QByteArray request = SntpPacket::request(kNow);
    // Lies on the day after kNow, so a result taken from the request's own time would not match.
    const QDateTime serverTime(QDate(2024, 5, 2), QTime(0, 0, 1), Qt::UTC);
    const struct {
        Answer kind;
        bool usable;
    } cases[] = {
        {Answer::Good, true},
        {Answer::Short, false},
        {Answer::ClientMode, false},
        {Answer::Stratum0, false},
        {Answer::Stratum16, false},
        {Answer::LeapAlarm, false},
        {Answer::WrongOriginate, false},
    };
    for (const auto& c : cases) {
        const std::optional<quint32> seconds =
            SntpPacket::answerUnixSeconds(test::UdpTimeFake::answer(c.kind, request, serverTime), request);
        EXPECT_EQ(seconds.has_value(), c.usable) << int(c.kind);
        if (seconds) {
            EXPECT_EQ(qint64(*seconds), serverTime.toSecsSinceEpoch());
        }
    }
}

TEST(SntpPacket, TimeStampsOfTheNextEraReadAsTimesAfter2036) {
    const QByteArray request = SntpPacket::request(kNow);
    QByteArray answer = test::UdpTimeFake::answer(Answer::Good, request, kNow);
    // 2040-01-01 00:00:00 UTC, written as a time stamp of the era that begins in 2036.
    const qint64 unix2040 = QDateTime(QDate(2040, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    // Both 2040 counted from 1970 and the shift from 1900 are 2208988800 seconds. Their sum,
    // 4417977600, exceeds 32 bits and wraps to 123010304, which goes into the transmit time at
    // byte 40.
    qToBigEndian(quint32((unix2040 + 2208988800LL) % 4294967296LL), answer.data() + 40);
    EXPECT_EQ(qint64(SntpPacket::answerUnixSeconds(answer, request).value_or(0)), unix2040);
}

}  // namespace
}  // namespace pellora::detect
