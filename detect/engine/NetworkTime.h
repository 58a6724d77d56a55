#pragma once

#include <QDateTime>
#include <QString>

#include "engine/DetectSettings.h"

namespace pellora::detect {

class ISystemClock;

// The time of public time servers by SNTP. Every query blocks its thread (up to the connect and
// answer time-outs per server), so it runs off the window's thread.
class NetworkTime {
public:
    explicit NetworkTime(const DetectSettings::Time& settings);

    // One query of one server ("host[:port]", port 123 by default): the server's time in UTC.
    bool queryNtpTime(const QString& server, QDateTime& utc) const;
    // The servers in order, up to the first that answers.
    bool getNetworkTime(QDateTime& utc) const;

    static QDateTime unixTimeToSystemTime(quint32 secondsSince1970);

private:
    DetectSettings::Time settings_;
};

// The system's time in UTC; always available.
bool getLocalSystemTime(const ISystemClock& clock, QDateTime& utc);
// Sets the clock to a fresh network time, when the process may set it; true when it was set.
bool syncSystemTime(const NetworkTime& time, ISystemClock& clock);

}  // namespace pellora::detect
