#pragma once

#include <ctime>
#include <string>

namespace pellora {

// The current UTC time as an RFC 1123 date, the request "Date" header:
// "Sun, 06 Nov 1994 08:49:37 GMT".
std::string httpDateNow();
// The same form for a given moment.
std::string formatHttpDate(time_t moment);

// strftime of the local time; "" when the result would not fit into 63 characters.
std::string formatLocalTime(time_t moment, const char* format);
// "%Y-%m-%d" of the local time: the name of the daily log file.
std::string formatLocalDate(time_t moment);

}  // namespace pellora
