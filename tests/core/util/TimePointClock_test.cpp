// A stamp taken from the clock is shown without Qt's conversion; it must read exactly as Qt shows
// the same moment, in any time zone and across daylight-saving changes.
#include "core/util/TimePoint.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <cstdlib>
#include <ctime>
#include <string>

namespace pellora {
namespace {

// Sets TZ for the test and puts the previous value back.
class TimeZone {
public:
    explicit TimeZone(const char* zone) {
        const char* previous = std::getenv("TZ");
        hadPrevious_ = previous != nullptr;
        previous_ = hadPrevious_ ? previous : "";
        setenv("TZ", zone, 1);
        tzset();
    }
    ~TimeZone() {
        if (hadPrevious_) {
            setenv("TZ", previous_.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    bool hadPrevious_ = false;
    std::string previous_;
};

std::string qtText(qint64 msecs) {
    const QDateTime stamp = QDateTime::fromMSecsSinceEpoch(msecs);
    return (stamp.toString(QStringLiteral("yy-MM-dd HH:mm:ss.")) + QString::number(stamp.time().msec()))
        .toStdString();
}

TEST(TimePointClock, ShowsTheMomentAsQtDoesInEveryZone) {
    const char* zones[] = {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "NZST-12NZDT,M9.5.0,M4.1.0/3", "IST-5:30",
                           "AKST9AKDT,M3.2.0,M11.1.0"};
    // Around the changes of 2024 in the zones above, at midnight, and plain moments.
    const qint64 moments[] = {0,
                              1,
                              999,
                              1711846799999,  // 2024-03-31 00:59:59.999 UTC, CET to CEST at 01:00
                              1711846800000,
                              1711846800007,
                              1730001600045,  // 2024-10-27 04:00:00.045 UTC
                              1727618400500,  // 2024-09-29 14:00:00.5 UTC, NZ to daylight time
                              1712412000000,  // 2024-04-06 14:00 UTC, NZ back
                              1710068400000,  // 2024-03-10 11:00 UTC, Alaska to daylight time
                              1735689599999,  // the last millisecond of 2024 in UTC
                              1735689600000,
                              4102444800123,  // 2100-01-01
                              -1,
                              -86400001};
    for (const char* zone : zones) {
        TimeZone scoped(zone);
        for (const qint64 moment : moments) {
            EXPECT_EQ(TimePoint::fromMSecsSinceEpoch(moment).toString(), qtText(moment))
                << zone << " " << moment;
        }
    }
}

TEST(TimePointClock, CountsDaysAndSpanAsQtDoes) {
    TimeZone scoped("NZST-12NZDT,M9.5.0,M4.1.0/3");
    const qint64 pairs[][2] = {
        {1727618400500, 1727618401000},      // half a second
        {1727609400000, 1727622000000},      // across local midnight and the change to daylight time
        {1727609400000, 1727609400000 - 5},  // backwards
        {1700000000000, 1727622000000},      // months
    };
    for (const auto& pair : pairs) {
        const TimePoint from = TimePoint::fromMSecsSinceEpoch(pair[0]);
        const TimePoint to = TimePoint::fromMSecsSinceEpoch(pair[1]);
        const std::string expected = TimePoint(QDateTime::fromMSecsSinceEpoch(pair[0]))
                                         .elapsedTo(TimePoint(QDateTime::fromMSecsSinceEpoch(pair[1])));
        EXPECT_EQ(from.elapsedTo(to), expected) << pair[0] << " -> " << pair[1];
    }
}

}  // namespace
}  // namespace pellora
