#pragma once

#include <QDateTime>

namespace pellora::detect {

// The machine's clock. The diagnosis sets it only through this interface, so that no test ever
// sets the real one.
class ISystemClock {
public:
    virtual ~ISystemClock() = default;
    // The current time in UTC.
    virtual QDateTime nowUtc() const = 0;
    // Whether this process has the right to set the clock.
    virtual bool maySetTime() const = 0;
    // Sets the clock; false when it was not set.
    virtual bool setUtc(const QDateTime& time) = 0;
};

}  // namespace pellora::detect
