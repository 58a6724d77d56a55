#pragma once

#include <cstddef>
#include <string>

// How much of a text that may be as long as an answer reaches the log, or a caller: an answer of
// many megabytes would cost as much to mask and would fill the day's log file. Texts are cut before
// they are masked, so the cost stays that of the head.
namespace pellora {

class SentCredentials;

// The most bytes of one such text that a log line shows.
constexpr size_t kLoggedTextBytes = 64 * 1024;
// The most bytes of an object store's answer that a failure hands on (and the request dump shows):
// well below kLoggedTextBytes, so a log line shows such a text whole, its cut note included.
constexpr size_t kStoreAnswerBytes = 16 * 1024;

// The text masked (maskSecrets); a longer one cut to its first kLoggedTextBytes bytes (never inside
// a UTF-8 letter) before it is masked, followed by a line that says how much was left out.
std::string loggedText(const std::string& text);

// What may be shown of an object store's answer: cut like loggedText, but to kStoreAnswerBytes;
// every credential the exchange sent masked wherever it stands (one that the cut ends is masked
// whole, so no part of it shows), then an XML error reduced to its code and message
// (storeErrorSummary), secrets masked by name (maskSecrets) and every query value masked (a store's
// text may quote the signed URL).
std::string shownStoreAnswer(const std::string& text, const SentCredentials& sent);

}  // namespace pellora
