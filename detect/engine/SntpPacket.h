#pragma once

#include <QByteArray>
#include <QDateTime>
#include <optional>

namespace pellora::detect {

// The 48-byte SNTP messages of a time query (version 3, client mode).
class SntpPacket {
public:
    // Seconds from 1900-01-01 to 1970-01-01.
    static constexpr quint32 kNtpToUnix = 2208988800u;

    // A request whose transmit time stamp is the given UTC time (the fraction's bits below the
    // clock's resolution are random, so that an answer cannot be guessed).
    static QByteArray request(const QDateTime& nowUtc);

    // The server's transmit time in whole seconds since 1970 (modulo 2^32, so the time stamps of
    // the next NTP era read right), when the answer is a usable one to this request: at least 48
    // bytes, server mode, stratum 1 to 15, the clock not flagged unsynchronised, and our
    // transmit time stamp echoed as its originate time stamp. None otherwise.
    static std::optional<quint32> answerUnixSeconds(const QByteArray& answer, const QByteArray& request);
};

}  // namespace pellora::detect
