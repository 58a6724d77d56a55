/*
 * Builds the request of a time query and reads the server's answer to it. The caller keeps the
 * request, because answerUnixSeconds() accepts only an answer that repeats its transmit time
 * stamp.
 */
#include "engine/SntpPacket.h"

#include <QRandomGenerator>
#include <QtEndian>

namespace pellora::detect {

namespace {

constexpr int kSize = 48;
constexpr int kOriginate = 24;
constexpr int kTransmit = 40;
constexpr int kServerMode = 4;
constexpr int kUnsynchronised = 3;

quint32 word(const QByteArray& bytes, int offset) {
    return qFromBigEndian<quint32>(bytes.constData() + offset);
}

}  // namespace

QByteArray SntpPacket::request(const QDateTime& nowUtc) {
    QByteArray packet(kSize, '\0');
    packet[0] = 0x1B;        // leap indicator 0, version 3, client mode
    packet[2] = 4;           // poll interval
    packet[3] = char(0xFA);  // precision -6
    packet[5] = 1;           // root delay 1.0 s
    packet[9] = 1;           // root dispersion 1.0 s
    // A clock before 1970 is sent as 1970. For 1500 ms the seconds become 2208988801 and the
    // fraction starts at 0x80000000; the 22 random bits add less than one millisecond.
    const qint64 ms = qMax<qint64>(0, nowUtc.toMSecsSinceEpoch());
    const quint32 seconds = quint32(qint64(kNtpToUnix) + ms / 1000);
    // Milliseconds in the top ten bits of the fraction, random bits below them.
    const quint32 fraction =
        quint32((quint64(ms % 1000) << 32) / 1000) | (QRandomGenerator::system()->generate() & 0x3FFFFF);
    qToBigEndian(seconds, packet.data() + kTransmit);
    qToBigEndian(fraction, packet.data() + kTransmit + 4);
    return packet;
}

std::optional<quint32> SntpPacket::answerUnixSeconds(const QByteArray& answer, const QByteArray& request) {
    if (answer.size() < kSize || request.size() < kSize) {
        return std::nullopt;
    }
    // The first byte packs three fields: 0x1C is leap 0, version 3, mode 4.
    const auto first = quint8(answer[0]);
    const int leap = first >> 6;
    const int mode = first & 0x07;
    const int stratum = quint8(answer[1]);
    if (mode != kServerMode || leap == kUnsynchronised || stratum < 1 || stratum > 15) {
        return std::nullopt;
    }
    if (answer.mid(kOriginate, 8) != request.mid(kTransmit, 8)) {
        return std::nullopt;
    }
    // Unsigned subtraction wraps: 2208988801 gives 1, and a stamp of 10 from the next era gives
    // 2085978506.
    return word(answer, kTransmit) - kNtpToUnix;
}

}  // namespace pellora::detect
