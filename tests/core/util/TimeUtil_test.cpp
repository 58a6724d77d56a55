/*
 * Checks the HTTP, local date and local time formatters against fixed texts or Qt's own
 * formatting, then the span, text and clock reading of TimePoint. The formatters are given seconds
 * since the epoch, while most TimePoint cases are built from local calendar fields through
 * localStamp, so their expected texts name no zone. Where the current time is involved, the clock
 * is read on both sides of the call and the result must lie between the readings.
 */
#include "core/util/TimeUtil.h"
#include "core/util/TimePoint.h"

#include <gtest/gtest.h>

#include <QDateTime>

#include <ctime>
#include <regex>
#include <string>

namespace pellora {
namespace {

TEST(TimeUtilTest, FormatHttpDateFollowsRfc1123) {
    struct Case {
        time_t moment;
        const char* expected;
    };
    // The moments sit on edges: 951782400 is the leap day of a century year, 1709251199 the last
    // second of a leap day, and 2147483648 is one past the largest signed 32-bit count, so a
    // narrower type on the way would wrap.
    const Case cases[] = {
        {0, "Thu, 01 Jan 1970 00:00:00 GMT"},
        {784111777, "Sun, 06 Nov 1994 08:49:37 GMT"},
        {951782400, "Tue, 29 Feb 2000 00:00:00 GMT"},
        {1709251199, "Thu, 29 Feb 2024 23:59:59 GMT"},
        {2147483648LL, "Tue, 19 Jan 2038 03:14:08 GMT"},
        {4102444800LL, "Fri, 01 Jan 2100 00:00:00 GMT"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatHttpDate(c.moment), c.expected) << c.moment;
    }
}

TEST(TimeUtilTest, HttpDateNowIsTheCurrentUtcTime) {
    // The second may turn while the date is being written, so the result is held between two
    // readings, not compared with one.
    const time_t before = std::time(nullptr);
    const std::string date = httpDateNow();
    const time_t after = std::time(nullptr);

    static const std::regex kForm(
        "(Sun|Mon|Tue|Wed|Thu|Fri|Sat), [0-3][0-9] (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
        "[0-9]{4} [0-2][0-9]:[0-5][0-9]:[0-6][0-9] GMT");
    ASSERT_TRUE(std::regex_match(date, kForm)) << date;

    // Zeroed first because strptime sets only the fields its format names.
    struct tm parsed {};
    const char* end = strptime(date.c_str(), "%a, %d %b %Y %H:%M:%S GMT", &parsed);
    // strptime returns null when the text does not fit the format, so this must stop the test
    // before the pointer is read below.
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(*end, '\0');
    // timegm takes the fields as UTC; mktime would read them as local time and shift the result by
    // the zone's offset.
    const time_t moment = timegm(&parsed);
    EXPECT_GE(moment, before);
    EXPECT_LE(moment, after);
    // Parsing recomputes the day of the week: the name written must be the right one.
    EXPECT_EQ(formatHttpDate(moment), date);
}

TEST(TimeUtilTest, FormatLocalDateIsTheLocalCalendarDay) {
    for (time_t moment : {time_t{0}, time_t{951782400}, time_t{1709251199}, std::time(nullptr)}) {
        // Qt works in the same local zone, so the test holds on any machine: 951782400 is midnight
        // UTC on 29 February 2000, which is still the 28th west of Greenwich.
        const QString expected = QDateTime::fromSecsSinceEpoch(moment).toString(QStringLiteral("yyyy-MM-dd"));
        EXPECT_EQ(formatLocalDate(moment), expected.toStdString()) << moment;
    }
}

TEST(TimeUtilTest, FormatLocalTimeLimitsItsLength) {
    const time_t moment = 1709251199;
    const QString expected =
        QDateTime::fromSecsSinceEpoch(moment).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    EXPECT_EQ(formatLocalTime(moment, "%Y-%m-%d %H:%M:%S"), expected.toStdString());
    // The text has no conversions, so its length is the length of the output: 63 characters come
    // back whole, and 64 give an empty string, not a shortened one.
    const std::string fits(63, 'x');
    EXPECT_EQ(formatLocalTime(moment, fits.c_str()), fits);
    const std::string tooLong(64, 'x');
    EXPECT_EQ(formatLocalTime(moment, tooLong.c_str()), "");
}

QDateTime localStamp(int year, int month, int day, int hour, int minute, int second, int msec) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec));
}

TEST(TimePointTest, ElapsedToCountsCalendarDaysAndWholeSpan) {
    struct Case {
        QDateTime from;
        QDateTime to;
        const char* expected;
    };
    // Days are counted by calendar date, not by 24 hours: 23:00 to 01:00 is only 7200000 ms but
    // one day, and noon on the 1st to 11:00 on the 4th is 71 hours, 255600000 ms, but three days.
    // Within one date the prefix is left out.
    const Case cases[] = {
        {localStamp(2024, 1, 1, 23, 0, 0, 0), localStamp(2024, 1, 2, 1, 0, 0, 0), "day_passed:1,7200000"},
        {localStamp(2024, 1, 1, 10, 0, 0, 0), localStamp(2024, 1, 1, 10, 0, 1, 500), "1500"},
        {localStamp(2024, 1, 1, 10, 0, 0, 0), localStamp(2024, 1, 1, 10, 0, 0, 0), "0"},
        {localStamp(2024, 1, 1, 12, 0, 0, 0), localStamp(2024, 1, 4, 11, 0, 0, 0), "day_passed:3,255600000"},
        {localStamp(2023, 12, 31, 23, 59, 59, 999), localStamp(2024, 1, 1, 0, 0, 0, 0), "day_passed:1,1"},
        // A later stamp that lies before gives a negative span and no day count.
        {localStamp(2024, 1, 2, 1, 0, 0, 0), localStamp(2024, 1, 1, 23, 0, 0, 0), "-7200000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimePoint(c.from).elapsedTo(TimePoint(c.to)), c.expected)
            << c.from.toString().toStdString() << " -> " << c.to.toString().toStdString();
    }
}

TEST(TimePointTest, ToStringShowsPlainMilliseconds) {
    struct Case {
        QDateTime stamp;
        const char* expected;
    };
    // Milliseconds are written as a plain number without leading zeros, so 45 ms reads ".45" and 7
    // ms ".7". The last part is therefore not a decimal fraction of a second.
    const Case cases[] = {
        {localStamp(2024, 3, 5, 7, 8, 9, 45), "24-03-05 07:08:09.45"},
        {localStamp(2024, 3, 5, 7, 8, 9, 500), "24-03-05 07:08:09.500"},
        {localStamp(2009, 12, 31, 23, 59, 59, 0), "09-12-31 23:59:59.0"},
        {localStamp(2024, 11, 30, 18, 0, 1, 7), "24-11-30 18:00:01.7"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TimePoint(c.stamp).toString(), c.expected);
    }
}

TEST(TimePointTest, ConstructionAndResetTakeTheCurrentTime) {
    const QDateTime before = QDateTime::currentDateTime();
    TimePoint point;
    const QDateTime after = QDateTime::currentDateTime();
    EXPECT_LE(before, point.getDateTime());
    EXPECT_LE(point.getDateTime(), after);

    // The stamp starts far in the past, so a reset that changed nothing would fail the lower
    // bound.
    TimePoint old(localStamp(2001, 1, 1, 0, 0, 0, 0));
    old.reset();
    EXPECT_LE(after, old.getDateTime());
    EXPECT_LE(old.getDateTime(), QDateTime::currentDateTime());
}

}  // namespace
}  // namespace pellora
