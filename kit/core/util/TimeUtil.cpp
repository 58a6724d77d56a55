/*
 * Renders moments as text: a fixed English UTC form for HTTP headers and strftime patterns over
 * the local time. httpDateNow reads the clock and calls formatHttpDate only when the second
 * differs from the one its thread formatted last. formatLocalDate is formatLocalTime with a fixed
 * pattern. A moment that cannot be converted, or a text too long for the buffer, gives an empty
 * string.
 */
#include "core/util/TimeUtil.h"

#include <cstdio>

namespace pellora {

namespace {
// Fixed English names: the header must not follow the host's locale.
const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
}  // namespace

std::string httpDateNow() {
    // Every request carries the date; within one second it is the same text.
    struct Last {
        time_t moment = -1;
        std::string text;
    };
    // Each thread keeps its own copy, so comparing and replacing it needs no lock.
    thread_local Last last;
    const time_t now = std::time(nullptr);
    if (now != last.moment) {
        last.text = formatHttpDate(now);
        last.moment = now;
    }
    return last.text;
}

std::string formatHttpDate(time_t moment) {
    struct tm utc {};
    if (gmtime_r(&moment, &utc) == nullptr) {
        return std::string();
    }
    char buffer[64];
    // tm_wday and tm_mon count from 0 for Sunday and January, the order of the name tables;
    // tm_year counts from 1900, so 94 prints as 1994.
    const int length = std::snprintf(buffer, sizeof buffer, "%s, %02d %s %04d %02d:%02d:%02d GMT",
                                     kDayNames[utc.tm_wday % 7], utc.tm_mday, kMonthNames[utc.tm_mon % 12],
                                     utc.tm_year + 1900, utc.tm_hour, utc.tm_min, utc.tm_sec);
    // snprintf returns the length it needed, so 64 or more means the text was cut.
    if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) {
        return std::string();
    }
    return std::string(buffer, static_cast<size_t>(length));
}

std::string formatLocalTime(time_t moment, const char* format) {
    struct tm local {};
    if (format == nullptr || localtime_r(&moment, &local) == nullptr) {
        return std::string();
    }
    char buffer[64];
    // On overflow strftime returns 0 and leaves the buffer unspecified; a length of 0 means none
    // of it is read.
    const size_t length = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, length);
}

std::string formatLocalDate(time_t moment) {
    return formatLocalTime(moment, "%Y-%m-%d");
}

}  // namespace pellora
