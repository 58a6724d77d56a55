#include "core/logging/SentCredentials.h"

#include <QByteArray>

#include <algorithm>
#include <charconv>
#include <system_error>

#include "core/crypto/Hex.h"
#include "core/transport/Request.h"
#include "core/util/HeaderNames.h"
#include "core/util/TextUtil.h"

namespace pellora {

namespace {

constexpr char kMask = '#';

bool isAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// What JSON writes after a backslash for c ("\/"), or '\0' where it has no such escape.
char jsonShortEscape(char c) {
    switch (c) {
        case '"':
        case '\\':
        case '/':
            return c;
        case '\b':
            return 'b';
        case '\f':
            return 'f';
        case '\n':
            return 'n';
        case '\r':
            return 'r';
        case '\t':
            return 't';
        default:
            return '\0';
    }
}

// text holds, at `at`, `digits` hex digits (either case) whose value is byte.
bool holdsHexOf(const std::string& text, size_t at, size_t digits, unsigned char byte) {
    if (at + digits > text.size()) {
        return false;
    }
    const char* first = text.data() + at;
    unsigned value = 0;
    const auto [end, error] = std::from_chars(first, first + digits, value, 16);
    return error == std::errc() && end == first + digits && value == byte;
}

// Calls found(length) for each way in which c stands at text[at]: as itself, and, unless c is an
// ASCII letter or digit, as JSON's two-letter escape, as "\u00XX" and as "%XX".
template <typename Found>
void forEachSpelling(char c, const std::string& text, size_t at, const Found& found) {
    if (at >= text.size()) {
        return;
    }
    if (text[at] == c) {
        found(1);
    }
    if (isAsciiLetterOrDigit(c)) {
        return;
    }
    const auto byte = static_cast<unsigned char>(c);
    if (text[at] == '%' && holdsHexOf(text, at + 1, 2, byte)) {
        found(3);
    }
    if (text[at] != '\\' || at + 1 >= text.size()) {
        return;
    }
    const char escape = jsonShortEscape(c);
    if (escape != '\0' && text[at + 1] == escape) {
        found(2);
    }
    // JSON escapes characters, not bytes: a byte of a longer UTF-8 character has no "\u00XX".
    if (byte < 0x80 && text[at + 1] == 'u' && holdsHexOf(text, at + 2, 4, byte)) {
        found(6);
    }
}

// The length of form with every character in its longest spelling.
size_t longestSpelling(const std::string& form) {
    size_t length = 0;
    for (const char c : form) {
        length += isAsciiLetterOrDigit(c) ? 1 : static_cast<unsigned char>(c) < 0x80 ? 6 : 3;
    }
    return length;
}

// Where the longest spelling of form that begins at text[at] ends, or npos. Each character may be
// spelled its own way, and '%' or '\\' in two ways at one place, so every end reachable after each
// character is followed; after k characters they lie between k and 6k past `at`, so whatever the
// text there are never more than 5k + 1 of them.
size_t spelledEnd(const std::string& form, const std::string& text, size_t at, std::vector<size_t>& ends,
                  std::vector<size_t>& next) {
    ends.assign(1, at);
    for (const char c : form) {
        next.clear();
        for (const size_t end : ends) {
            forEachSpelling(c, text, end, [&next, end](size_t length) { next.push_back(end + length); });
        }
        if (next.empty()) {
            return std::string::npos;
        }
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        ends.swap(next);
    }
    return ends.back();
}

// "%XX" becomes its byte; anything else stays as it is.
std::string percentDecoded(const std::string& text) {
    return QByteArray::fromPercentEncoding(QByteArray::fromStdString(text)).toStdString();
}

// "46 51 6f": each byte in lower-case hex, separated by blanks.
std::string hexBytes(const std::string& text) {
    const std::string hex = toHex(text);
    std::string out;
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < hex.size(); i += 2) {
        if (i > 0) {
            out += ' ';
        }
        out.append(hex, i, 2);
    }
    return out;
}

// The values of the URL's query, as they stand in it.
std::vector<std::string> queryValues(const std::string& url) {
    std::vector<std::string> values;
    const size_t question = url.find('?');
    if (question == std::string::npos) {
        return values;
    }
    const size_t end = std::min(url.find('#', question), url.size());
    size_t at = question + 1;
    while (at < end) {
        size_t next = url.find('&', at);
        if (next == std::string::npos || next > end) {
            next = end;
        }
        const size_t equals = url.find('=', at);
        if (equals != std::string::npos && equals < next) {
            values.push_back(url.substr(equals + 1, next - equals - 1));
        }
        at = next + 1;
    }
    return values;
}

std::vector<std::string> headerLinesOf(const CurlTransfer& transfer) {
    std::vector<std::string> lines;
    transfer.getHeaders().any([&lines](const char* line) {
        lines.emplace_back(line);
        return false;
    });
    return lines;
}

}  // namespace

SentCredentials::SentCredentials(const std::string& url, const std::vector<std::string>& headerLines) {
    for (const std::string& line : headerLines) {
        const std::string name = headerLineName(line);
        if (!name.empty() && !isHarmlessHeader(name)) {
            addHeaderValue(trim(line.substr(name.size() + 1)));
        }
    }
    for (const std::string& value : queryValues(url)) {
        addValue(value);
        addValue(percentDecoded(value));
    }
    // Longest first: a whole value is found before the pieces it holds.
    std::sort(forms_.begin(), forms_.end(),
              [](const std::string& a, const std::string& b) { return a.size() > b.size(); });
}

SentCredentials SentCredentials::of(const Request& request) {
    return SentCredentials(request.getUrl(), headerLinesOf(request.getTransfer()));
}

void SentCredentials::addHeaderValue(const std::string& value) {
    addValue(value);
    // "SCHEME id:signature": a store may quote the key id or the signature alone.
    const size_t blank = value.find(' ');
    if (blank == std::string::npos) {
        return;
    }
    const std::string parameters = trim(value.substr(blank + 1));
    addValue(parameters);
    std::vector<std::string> pieces;
    splitString(parameters, ':', pieces);
    for (const std::string& piece : pieces) {
        addValue(piece);
    }
}

void SentCredentials::addValue(const std::string& value) {
    if (value.size() < kShortest) {
        return;
    }
    addForm(value);
    addForm(hexBytes(value));
}

void SentCredentials::addForm(const std::string& form) {
    if (std::find(forms_.begin(), forms_.end(), form) != forms_.end()) {
        return;
    }
    forms_.push_back(form);
    longest_ = std::max(longest_, longestSpelling(form));
}

void SentCredentials::maskIn(std::string& text) const {
    if (forms_.empty()) {
        return;
    }
    // Found in the text as it came, so that masking one occurrence hides no part of another.
    const std::string original = text;
    std::vector<size_t> ends;
    std::vector<size_t> next;
    for (const std::string& form : forms_) {
        // A spelling begins with the form's first character or, where that has others, with '\\' or
        // '%'. A letter or digit is looked for alone: find() of one character is much the faster.
        const char first = form.front();
        const char starts[] = {first, '\\', '%'};
        const bool alone = isAsciiLetterOrDigit(first);
        const auto nextStart = [&](size_t from) {
            return alone ? original.find(first, from) : original.find_first_of(starts, from, sizeof starts);
        };
        for (size_t at = nextStart(0); at != std::string::npos; at = nextStart(at + 1)) {
            const size_t end = spelledEnd(form, original, at, ends, next);
            if (end != std::string::npos) {
                std::fill(text.begin() + static_cast<std::ptrdiff_t>(at),
                          text.begin() + static_cast<std::ptrdiff_t>(end), kMask);
            }
        }
    }
}

}  // namespace pellora
