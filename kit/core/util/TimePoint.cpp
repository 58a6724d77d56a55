#include "core/util/TimePoint.h"

#include "core/util/TextUtil.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace pellora {

namespace {

// Seconds and the millisecond within them, rounded towards the past.
void splitMSecs(int64_t msecs, time_t& secs, int& msec) {
    int64_t whole = msecs / 1000;
    int64_t rest = msecs % 1000;
    if (rest < 0) {
        rest += 1000;
        --whole;
    }
    secs = static_cast<time_t>(whole);
    msec = static_cast<int>(rest);
}

// The local time of a moment, worked out as Qt works it out (localtime_r after tzset), except that
// the time zone is read again at most once a second: Qt reads it for every conversion, and reading
// it costs a look at the zone file each time.
bool localTime(time_t secs, std::tm& local) {
    static std::atomic<int64_t> zoneReadIn{-1};
    const int64_t second =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    if (zoneReadIn.exchange(second, std::memory_order_relaxed) != second) {
        tzset();
    }
    return localtime_r(&secs, &local) != nullptr;
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t daysFromCivil(int64_t year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yearOfEra = year - era * 400;
    const int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

}  // namespace

TimePoint::TimePoint() : msecs_(QDateTime::currentMSecsSinceEpoch()) {}

TimePoint::TimePoint(const QDateTime& stamp) : given_(stamp), isGiven_(true) {}

TimePoint TimePoint::fromMSecsSinceEpoch(int64_t msecs) {
    TimePoint point;
    point.msecs_ = msecs;
    return point;
}

void TimePoint::reset() {
    msecs_ = QDateTime::currentMSecsSinceEpoch();
    given_ = QDateTime();
    isGiven_ = false;
}

QDateTime TimePoint::getDateTime() const {
    return isGiven_ ? given_ : QDateTime::fromMSecsSinceEpoch(msecs_);
}

bool TimePoint::localFields(std::tm& local, int& msec) const {
    if (isGiven_) {
        return false;
    }
    time_t secs = 0;
    splitMSecs(msecs_, secs, msec);
    return localTime(secs, local) && local.tm_year + 1900 >= 0;
}

std::string TimePoint::toString() const {
    std::tm local{};
    int msec = 0;
    if (localFields(local, msec)) {
        char text[64];
        const int length =
            std::snprintf(text, sizeof text, "%02d-%02d-%02d %02d:%02d:%02d.%d", (local.tm_year + 1900) % 100,
                          local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, msec);
        if (length > 0 && static_cast<size_t>(length) < sizeof text) {
            return std::string(text, static_cast<size_t>(length));
        }
    }
    // Qt 6 renders "z" as a decimal fraction ("045", "5"); the log keeps the plain millisecond count.
    const QDateTime stamp = getDateTime();
    const QString text =
        stamp.toString(QStringLiteral("yy-MM-dd HH:mm:ss.")) + QString::number(stamp.time().msec());
    const QByteArray local8 = text.toLocal8Bit();
    return std::string(local8.constData(), static_cast<size_t>(local8.size()));
}

std::string TimePoint::elapsedTo(const TimePoint& later) const {
    std::tm fromLocal{};
    std::tm toLocal{};
    int msec = 0;
    qint64 days = 0;
    qint64 span = 0;
    if (localFields(fromLocal, msec) && later.localFields(toLocal, msec)) {
        days = daysFromCivil(toLocal.tm_year + 1900, toLocal.tm_mon + 1, toLocal.tm_mday) -
               daysFromCivil(fromLocal.tm_year + 1900, fromLocal.tm_mon + 1, fromLocal.tm_mday);
        span = later.msecs_ - msecs_;
    } else {
        const QDateTime from = getDateTime();
        const QDateTime to = later.getDateTime();
        days = from.date().daysTo(to.date());
        span = from.msecsTo(to);
    }
    std::string text;
    if (days > 0) {
        text += "day_passed:" + pellora::toString(static_cast<long long>(days)) + ",";
    }
    text += pellora::toString(static_cast<long long>(span));
    return text;
}

}  // namespace pellora
