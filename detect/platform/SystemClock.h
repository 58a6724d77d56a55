#pragma once

#include "platform/ISystemClock.h"

namespace pellora::detect {

// The real clock: clock_gettime and clock_settime of CLOCK_REALTIME; setting it needs
// CAP_SYS_TIME in the effective set.
class SystemClock : public ISystemClock {
public:
    QDateTime nowUtc() const override;
    bool maySetTime() const override;
    bool setUtc(const QDateTime& time) override;
};

}  // namespace pellora::detect
