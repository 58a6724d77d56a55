/*
 * Sorts header names into harmless and credential ones and extracts the name from a raw header
 * line. The two tests are independent and differ in strictness: a harmless name must match a list
 * entry as a whole, while a credential word may stand anywhere in the name. A name can therefore
 * be neither. Both trim and lower-case the name first, so the tables must hold lower-case text.
 */
#include "core/util/HeaderNames.h"

#include <algorithm>
#include <cstring>

#include "core/util/TextUtil.h"

namespace pellora {

namespace {

// Compared with the lower-cased name: an entry with a capital letter would never match.
const char* const kHarmlessHeaders[] = {
    // Standard request and answer headers.
    "accept", "accept-charset", "accept-encoding", "accept-language", "accept-ranges", "age", "allow",
    "alt-svc", "cache-control", "connection", "content-disposition", "content-encoding", "content-language",
    "content-length", "content-md5", "content-range", "content-type", "date", "etag", "expect", "expires",
    "host", "if-match", "if-modified-since", "if-none-match", "if-range", "if-unmodified-since", "keep-alive",
    "last-modified", "location", "origin", "pragma", "proxy-connection", "range", "referer", "retry-after",
    "server", "strict-transport-security", "te", "trailer", "transfer-encoding", "upgrade", "user-agent",
    "vary", "via", "x-cache", "x-content-type-options", "x-frame-options", "x-request-id", "x-trace-id",
    // What the kit sends about the host program and its device.
    "x-sdk-ver", "x-app-name", "x-app-version", "x-app-channel", "x-client-ver", "device-id", "device-name",
    "device-type", "x-platform", "x-platform-language"};

// Matched as substrings, so "auth" covers both "authorization" and "x-auth-token"; short words
// also hit unrelated names, such as "key" in "x-monkey".
const char* const kCredentialWords[] = {"auth", "cookie", "sid",    "token",    "secret",    "session",
                                        "sign", "key",    "ticket", "password", "credential"};

std::string lower(const std::string& text) {
    return toLowerRange(text, 0, static_cast<unsigned>(text.size()));
}

}  // namespace

bool isHarmlessHeader(const std::string& name) {
    const std::string lowerName = lower(trim(name));
    return std::any_of(std::begin(kHarmlessHeaders), std::end(kHarmlessHeaders),
                       [&lowerName](const char* harmless) { return lowerName == harmless; });
}

bool isCredentialHeader(const std::string& name) {
    const std::string lowerName = lower(trim(name));
    return std::any_of(std::begin(kCredentialWords), std::end(kCredentialWords),
                       [&lowerName](const char* word) { return lowerName.find(word) != std::string::npos; });
}

std::string headerLineName(const std::string& line) {
    const size_t colon = line.find(':');
    // A colon in first place leaves no name, as in ":path".
    if (colon == std::string::npos || colon == 0) {
        return std::string();
    }
    // A field name is a token: a request line ("GET http://h:80/ HTTP/1.1") has blanks before its
    // first colon.
    for (size_t i = 0; i < colon; ++i) {
        const unsigned char c = static_cast<unsigned char>(line[i]);
        // The control character test must come first: strchr also finds the terminating NUL, so a
        // zero byte would otherwise count as a listed separator. "Host : x" is refused too, for
        // the blank before its colon.
        if (c <= ' ' || c >= 0x7F || std::strchr("\"(),/;<=>?@[\\]{}", c) != nullptr) {
            return std::string();
        }
    }
    return line.substr(0, colon);
}

}  // namespace pellora
