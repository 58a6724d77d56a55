#pragma once

#include <cstddef>
#include <string>

// How much of a text that may be as long as an answer reaches the log: an answer of many megabytes
// would cost as much to mask and would fill the day's log file.
namespace pellora {

// The most bytes of one such text that a log line shows.
constexpr size_t kLoggedTextBytes = 64 * 1024;

// The text masked (maskSecrets); a longer one cut to its first kLoggedTextBytes bytes (never inside
// a UTF-8 letter) before it is masked, followed by a line that says how much was left out.
std::string loggedText(const std::string& text);

}  // namespace pellora
