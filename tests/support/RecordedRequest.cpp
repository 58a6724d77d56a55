/*
 * Turns the raw head of an HTTP request into a record and answers questions about it. The capture
 * gathers bytes up to the blank line that ends the head; the parser splits that text into method,
 * target and header lines, kept in the order and spelling sent. Header lookups ignore case, while
 * path and query are cut from the stored target on each call.
 */
#include "support/RecordedRequest.h"

#include <strings.h>

namespace pellora::test {

namespace {

// The sizes are compared first, as strncasecmp over the length of a alone would let "Host" match
// "Hosts".
bool sameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::string trimBlanks(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return std::string();
    }
    const size_t last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string percentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Needs two more characters: "a%20b" becomes "a b", while "100%" and "%zz" stay as they
        // are. A plus sign is not turned into a blank.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

}  // namespace

std::string RecordedRequest::path() const {
    return target.substr(0, target.find('?'));
}

std::string RecordedRequest::query() const {
    const size_t mark = target.find('?');
    return mark == std::string::npos ? std::string() : target.substr(mark + 1);
}

// The first pair with the name wins; the name is compared undecoded, the value is decoded. In
// "a=1&b=x%2Fy", b gives "x/y". A missing name and one without a value both give "".
std::string RecordedRequest::queryValue(const std::string& name) const {
    const std::string text = query();
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string pair = text.substr(start, end - start);
        const size_t equals = pair.find('=');
        if (pair.substr(0, equals) == name) {
            return equals == std::string::npos ? std::string() : percentDecode(pair.substr(equals + 1));
        }
        // After the last pair end is the text's size, so start passes it and the loop ends.
        start = end + 1;
    }
    return std::string();
}

bool RecordedRequest::hasHeader(const std::string& name) const {
    for (const auto& [headerName, value] : headers) {
        if (sameName(headerName, name)) {
            return true;
        }
    }
    return false;
}

// Gives the first of repeated headers, and "" for a missing as well as an empty one; hasHeader
// tells these two apart.
std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& [headerName, value] : headers) {
        if (sameName(headerName, name)) {
            return value;
        }
    }
    return std::string();
}

std::vector<std::string> RecordedRequest::headerValues(const std::string& name) const {
    std::vector<std::string> values;
    for (const auto& [headerName, value] : headers) {
        if (sameName(headerName, name)) {
            values.push_back(value);
        }
    }
    return values;
}

std::vector<std::string> RecordedRequest::headerNames() const {
    std::vector<std::string> names;
    for (const auto& header : headers) {
        names.push_back(header.first);
    }
    return names;
}

// On false, out may already be partly filled: a header line without a colon is found only after
// the method, target and earlier headers are set.
bool RecordedRequest::parseHead(const std::string& head, RecordedRequest& out) {
    size_t lineStart = 0;
    size_t lineEnd = head.find("\r\n");
    if (lineEnd == std::string::npos) {
        return false;
    }
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t firstBlank = requestLine.find(' ');
    const size_t lastBlank = requestLine.rfind(' ');
    // In "GET /a?b=1 HTTP/1.1" the blanks are at 3 and 10, so the target is the six characters
    // from 4. With a single blank both searches meet and the line is refused.
    if (firstBlank == std::string::npos || lastBlank == firstBlank) {
        return false;
    }
    out.method = requestLine.substr(0, firstBlank);
    out.target = requestLine.substr(firstBlank + 1, lastBlank - firstBlank - 1);
    out.headers.clear();
    for (lineStart = lineEnd + 2; lineStart < head.size(); lineStart = lineEnd + 2) {
        lineEnd = head.find("\r\n", lineStart);
        // An empty line ends the head; a last line without its line break is dropped.
        if (lineEnd == std::string::npos || lineEnd == lineStart) {
            break;
        }
        const std::string line = head.substr(lineStart, lineEnd - lineStart);
        const size_t colon = line.find(':');
        if (colon == std::string::npos) {
            return false;
        }
        out.headers.emplace_back(line.substr(0, colon), trimBlanks(line.substr(colon + 1)));
    }
    return true;
}

void RequestHeadCapture::take(const char* data, std::size_t size) {
    if (complete_) {
        return;
    }
    const std::size_t before = text_.size();
    text_.append(data, size);
    // The end mark may be split between two pieces, with up to three of its four characters
    // already here. With 40 characters held, the search starts at 37 instead of going through the
    // whole text again.
    const std::size_t end = text_.find("\r\n\r\n", before >= 3 ? before - 3 : 0);
    if (end != std::string::npos) {
        // Cuts off body bytes that came in the same piece.
        text_.resize(end + 4);
        complete_ = true;
    }
}

void RequestHeadCapture::restart() {
    text_.clear();
    // While this is set, take ignores whatever arrives.
    complete_ = false;
}

}  // namespace pellora::test
