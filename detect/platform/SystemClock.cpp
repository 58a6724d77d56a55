/*
 * Reads and sets the system's real-time clock, asking the kernel whether the needed capability is
 * there before it tries to set it.
 */
#include "platform/SystemClock.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace pellora::detect {

QDateTime SystemClock::nowUtc() const {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return QDateTime::fromMSecsSinceEpoch(qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000, Qt::UTC);
}

bool SystemClock::maySetTime() const {
    // Pid 0 asks about the calling thread; version 3 spreads the capabilities over several 32-bit
    // words, hence the array and the index.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    if (syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    return (data[CAP_TO_INDEX(CAP_SYS_TIME)].effective & CAP_TO_MASK(CAP_SYS_TIME)) != 0;
}

bool SystemClock::setUtc(const QDateTime& time) {
    if (!time.isValid() || !maySetTime()) {
        return false;
    }
    const qint64 ms = time.toMSecsSinceEpoch();
    if (ms < 0) {
        return false;
    }
    // 1500 ms becomes 1 s and 500000000 ns; a negative time is refused above, as its remainder
    // could give negative nanoseconds.
    const timespec value{time_t(ms / 1000), long(ms % 1000) * 1000000};
    return clock_settime(CLOCK_REALTIME, &value) == 0;
}

}  // namespace pellora::detect
