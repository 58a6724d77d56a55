#pragma once

#include <QDateTime>

#include <string>

namespace pellora {

// A local time stamp with millisecond precision, taken at construction.
class TimePoint {
public:
    TimePoint();
    explicit TimePoint(const QDateTime& stamp);

    // Stamp := now.
    void reset();
    // "yy-MM-dd HH:mm:ss.z" with the milliseconds as a plain number (7 ms gives ".7").
    std::string toString() const;
    // "day_passed:<days>," when later lies on a later calendar day, then the whole span in
    // milliseconds.
    std::string elapsedTo(const TimePoint& later) const;

    const QDateTime& getDateTime() const { return stamp_; }

private:
    QDateTime stamp_;
};

}  // namespace pellora
