#pragma once

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "core/json/JsonGetters.h"
#include "core/logging/LoggedText.h"
#include "core/logging/SentCredentials.h"
#include "core/transport/NimbException.h"

namespace pellora {

class Request;

// Reading what the object stores answer: header values by exact name, the XML of multipart
// uploads, ranges. Nothing here trusts the text it reads: a missing or malformed piece is reported,
// never guessed.

// The value of the header called name (the whole name, ASCII case ignored: HTTP/2 sends lower
// case) among the lines of the last answer (after the last status line), without surrounding
// blanks and line end; nullopt when that answer has no such header.
std::optional<std::string> findAnswerHeader(const std::vector<std::string>& headerLines,
                                            const std::string& name);

// An entity tag without its double quotes (a weak tag's "W/" prefix dropped too); "" for an
// empty tag.
std::string unquoteEtag(const std::string& value);

// The answer's ETag in lower case where it is the content's MD5: 32 hex digits, as a store gives
// an object stored in one piece, unless the answer says the object is encrypted with a KMS key
// (x-amz-server-side-encryption aws:kms or aws:kms:dsse) or the customer's key (an
// x-amz-server-side-encryption-customer-algorithm header). "" otherwise.
std::string md5Etag(const std::vector<std::string>& headerLines);

// The body length the answer announces (its Content-Length); nullopt when it announces none or no
// decimal count. A download writes no more than this into a file, and nothing when none is
// announced: a body without an end would fill the disk.
std::optional<long long> announcedLength(const std::vector<std::string>& headerLines);

// 32 hex digits in lower case, or nullopt.
std::optional<std::string> readMd5Hex(const std::string& text);

// The text of the first UploadId element of a multipart upload's start answer. Throws
// NimbException when the answer is no XML, has no such element or an empty one.
std::string readUploadId(const std::string& xml);

// The body that completes a multipart upload: part i + 1 with etags[i] in double quotes, in order.
std::string completeMultipartXml(const std::vector<std::string>& etags);

// Throws NimbXmlException (with the error's code as result, and the document shown as the store's
// answer to request is: shownStoreAnswer) when xml is an <Error> document: some stores answer a
// failed completion with 200 and such a body.
void throwIfErrorDocument(const std::string& xml, int status, const Request& request);

// A Content-Range value: "bytes first-last/total" (total "*" is -1) or, for an unsatisfiable
// range, "bytes */total" (first and last -1).
struct ContentRange {
    long long first = -1;
    long long last = -1;
    long long total = -1;
};
std::optional<ContentRange> parseContentRange(const std::string& value);

// The store refused for good: a 4xx answer other than 408 and 429, which say "try again".
bool isDefinitiveRefusal(const NimbException& error);

// 40 hex digits in lower case, or nullopt: a SHA-1 the service sends before it names a file.
std::optional<std::string> sha1FileName(const std::string& sha1);

// A store's JSON answer to request read into its record; an answer that does not hold the record
// fails as NimbJsonException with the answer's text, shown like any other answer of the store.
template <typename T>
T readStoreAnswer(T (*parse)(const JsonQtValue&), const JsonQtValue& answer, const Request& request) {
    try {
        return parse(answer);
    } catch (const std::exception&) {
        throw NimbJsonException(shownStoreAnswer(jsonToString(answer), SentCredentials::of(request)));
    }
}

}  // namespace pellora
