#pragma once

#include <QDateTime>

#include <cstdint>
#include <ctime>
#include <string>

namespace pellora {

// A local time stamp with millisecond precision, taken at construction.
class TimePoint {
public:
    TimePoint();
    explicit TimePoint(const QDateTime& stamp);
    // A stamp as the clock gives it: milliseconds since 1970 in UTC.
    static TimePoint fromMSecsSinceEpoch(int64_t msecs);

    // Stamp := now.
    void reset();
    // "yy-MM-dd HH:mm:ss.z" with the milliseconds as a plain number (7 ms gives ".7").
    std::string toString() const;
    // "day_passed:<days>," when later lies on a later calendar day, then the whole span in
    // milliseconds.
    std::string elapsedTo(const TimePoint& later) const;

    QDateTime getDateTime() const;

private:
    // The local fields and millisecond of a stamp taken from the clock; false for a given one (and
    // for years a two-digit year cannot show), which Qt shows.
    bool localFields(std::tm& local, int& msec) const;

    // Taking the time only reads the clock: the local time (and the time zone file it needs) is
    // worked out when the stamp is shown, which most stamps never are.
    int64_t msecs_ = 0;
    // The stamp as given, kept with its own time zone; unused for a stamp taken from the clock.
    QDateTime given_;
    bool isGiven_ = false;
};

}  // namespace pellora
