/*
 * Escapes text for use in URLs and picks scheme and host out of a URL by scanning, without a full
 * parse. urlEncode and urlEncodeTo escape a listed set of bytes, while urlEncodeComponent escapes
 * whatever is outside a short list; both ways write escapes through appendEscaped.
 * UrlOrigin::parse takes the host from getUrlHost and finds the scheme in a scan of its own, so
 * either can be empty while the other is set.
 */
#include "core/util/UrlUtil.h"

#include "core/util/TextUtil.h"

namespace pellora {

namespace {

// Written as ranges to stay ASCII only: the <cctype> tests follow the locale and are undefined for
// negative char values.
bool isWordChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool isHostChar(char c) {
    return isWordChar(c) || c == '-';
}

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The byte must be unsigned, or the shift could give a negative index; 0xE4 gives "%e4".
void appendEscaped(unsigned char c, std::string& out) {
    static const char kHexDigits[] = "0123456789abcdef";
    out += '%';
    out += kHexDigits[c >> 4];
    out += kHexDigits[c & 0x0F];
}

void appendEncoded(unsigned char c, std::string& out) {
    if (isUrlEscapedChar(c)) {
        appendEscaped(c, out);
    } else {
        out += static_cast<char>(c);
    }
}

// '=' stays: base64 padding of enciphered ids and tickets; it neither ends a segment nor a value.
bool isComponentChar(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '=';
}

}  // namespace

bool isUrlEscapedChar(unsigned char c) {
    // Bytes from 0x80 are escaped one by one, so a two-byte UTF-8 character such as C3 A9 becomes
    // "%c3%a9".
    if (c <= 0x20 || c >= 0x7F) {
        return true;
    }
    switch (c) {
        case '"':
        case '#':
        // Text that is already encoded is therefore encoded again: "%20" becomes "%2520".
        case '%':
        case '&':
        case '+':
        case '.':
        case '/':
        case '<':
        case '>':
        case '?':
        case '[':
        case '\\':
        case ']':
        case '^':
        case '`':
        case '{':
        case '|':
        case '}':
            return true;
        default:
            return false;
    }
}

std::string urlEncode(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        appendEncoded(static_cast<unsigned char>(c), out);
    }
    return out;
}

std::string urlEncodeComponent(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isComponentChar(byte)) {
            out += c;
        } else {
            appendEscaped(byte, out);
        }
    }
    return out;
}

void urlEncodeTo(const char* text, std::string& out) {
    if (text == nullptr) {
        return;
    }
    for (; *text != '\0'; ++text) {
        appendEncoded(static_cast<unsigned char>(*text), out);
    }
}

bool findUrlHost(const std::string& url, size_t& position, size_t& length) {
    // A match can only begin where a run of host characters begins. From there the dotted words are
    // fixed (no word contains '.'); the match takes as many "word." as possible and then needs a
    // letter, digit or '_' to start its last word.
    const size_t n = url.size();
    size_t start = 0;
    while (start < n) {
        if (!isHostChar(url[start]) || (start > 0 && isHostChar(url[start - 1]))) {
            ++start;
            continue;
        }
        // A real match ends at 3 or later, so 0 can stand for no match yet.
        size_t end = 0;
        size_t p = start;
        for (;;) {
            size_t q = p;
            while (q < n && isHostChar(url[q])) {
                ++q;
            }
            if (q == p || q >= n || url[q] != '.') {
                break;
            }
            p = q + 1;
            // The last word may not hold '-', so "a.b-c" gives "a.b". If another dot follows, the
            // next round walks the whole word and moves the end on: "a.b-c.d" matches in full.
            size_t last = p;
            while (last < n && isWordChar(url[last])) {
                ++last;
            }
            // With no word character after the dot the earlier end stands, so "a.b." gives "a.b".
            if (last > p) {
                end = last;
            }
        }
        if (end != 0) {
            // The outputs are written only on a match; on false the caller's values are unchanged.
            position = start;
            length = end - start;
            return true;
        }
        // Every later start inside the words just walked sees a suffix of the same words: none
        // matches either.
        start = p > start ? p : start + 1;
    }
    return false;
}

std::string getUrlHost(const std::string& url) {
    size_t position = 0;
    size_t length = 0;
    return findUrlHost(url, position, length) ? url.substr(position, length) : std::string();
}

bool isValidUrlScheme(const std::string& scheme) {
    if (scheme.empty() || !isAsciiLetter(scheme[0])) {
        return false;
    }
    for (size_t i = 1; i < scheme.size(); ++i) {
        const char c = scheme[i];
        if (!isAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') {
            return false;
        }
    }
    return true;
}

void UrlOrigin::parse(const std::string& url) {
    // Cleared first so that an object can be parsed into again and each early return leaves the
    // scheme empty.
    scheme.clear();
    host = getUrlHost(url);

    size_t begin = 0;
    size_t end = url.size();
    // Without the cast, bytes from 0x80 would be negative where char is signed and would be
    // trimmed as blanks.
    while (begin < end && static_cast<unsigned char>(url[begin]) <= 0x20) {
        ++begin;
    }
    while (end > begin && static_cast<unsigned char>(url[end - 1]) <= 0x20) {
        --end;
    }
    if (end - begin >= 4 && equalsNoCaseAt(url, static_cast<unsigned>(begin), "url:")) {
        begin += 4;
    }
    if (begin < end && url[begin] == '#') {
        return;
    }
    // The first '/' or ':' decides. "AB:c" gives "ab"; "a_b:c" gives no scheme, because the
    // candidate is invalid and no later ':' is tried.
    for (size_t i = begin; i < end; ++i) {
        if (url[i] == '/') {
            return;
        }
        if (url[i] == ':') {
            const std::string candidate =
                toLowerRange(url, static_cast<unsigned>(begin), static_cast<unsigned>(i - begin));
            if (isValidUrlScheme(candidate)) {
                scheme = candidate;
            }
            return;
        }
    }
}

}  // namespace pellora
