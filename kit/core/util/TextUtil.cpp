/*
 * Text helpers for comparing, trimming, splitting, number conversion and changes of encoding. Case
 * folding and blank tests work on ASCII bytes alone, whatever the locale, so the bytes of
 * multi-byte UTF-8 characters pass through untouched. Encoding changes go through QString.
 */
#include "core/util/TextUtil.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace pellora {

namespace {

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The buffer must hold the whole text, since snprintf returns the full length even when it cuts.
// The longest 64-bit value, "-9223372036854775808", takes 20 characters and the NUL.
template <typename T>
std::string formatNumber(const char* format, T value) {
    char buffer[32];
    const int length = std::snprintf(buffer, sizeof buffer, format, value);
    return std::string(buffer, length > 0 ? static_cast<size_t>(length) : 0);
}

}  // namespace

// Equal pointers, two nulls included, match at once. No terminator is looked for: both sides must
// have n readable bytes, unless a difference comes earlier.
bool equalsNoCaseN(const char* a, const char* b, unsigned n) {
    if (a == b) {
        return true;
    }
    if (a == nullptr || b == nullptr) {
        return false;
    }
    for (unsigned i = 0; i < n; ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

bool equalsNoCaseAt(const std::string& text, unsigned position, const std::string& word) {
    // Subtracting after the range check avoids a sum that could wrap. With 5 characters, position
    // 3 and a 3-letter word, 2 < 3 gives false; an empty word matches even at the very end.
    if (position > text.size() || text.size() - position < word.size()) {
        return false;
    }
    return equalsNoCaseN(text.data() + position, word.data(), static_cast<unsigned>(word.size()));
}

bool equalsNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && equalsNoCaseN(a.data(), b.data(), static_cast<unsigned>(a.size()));
}

bool isTrueText(const std::string& text) {
    return equalsNoCase(text, "true");
}

bool isFalseText(const std::string& text) {
    return equalsNoCase(text, "false");
}

// A null or empty prefix matches every text; case counts.
bool startsWith(const std::string& text, const char* prefix) {
    if (prefix == nullptr) {
        return true;
    }
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

bool removeChar(std::string& text, char ch) {
    const size_t before = text.size();
    text.erase(std::remove(text.begin(), text.end(), ch), text.end());
    return text.size() != before;
}

// Without CR and LF a value cannot end its header line and begin another. Null gives "".
std::string headerSafeText(const char* text) {
    std::string out = text != nullptr ? text : "";
    removeChar(out, '\r');
    removeChar(out, '\n');
    return out;
}

// Out-of-range values stick to the nearest limit instead of wrapping: "3000000000" gives
// 2147483647.
int stringToInt(const std::string& text) {
    const int64_t value = stringToInt64(text);
    if (value > INT_MAX) {
        return INT_MAX;
    }
    if (value < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(value);
}

// Skips leading blanks and stops at the first character that does not fit: "12ab" gives 12, and
// text without a number gives 0. strtoll itself clamps at the 64-bit limits.
int64_t stringToInt64(const std::string& text) {
    return std::strtoll(text.c_str(), nullptr, 10);
}

// Keeps order and length, so indexes match those of texts; an unreadable entry becomes 0.
std::vector<int64_t> toInt64List(const std::vector<std::string>& texts) {
    std::vector<int64_t> values;
    values.reserve(texts.size());
    for (const std::string& text : texts) {
        values.push_back(stringToInt64(text));
    }
    return values;
}

std::string toString(long long value) {
    return formatNumber("%lld", value);
}

std::string toString(unsigned long long value) {
    return formatNumber("%llu", value);
}

std::string toString(long value) {
    return formatNumber("%ld", value);
}

std::string toString(unsigned long value) {
    return formatNumber("%lu", value);
}

std::string toString(int value) {
    return formatNumber("%d", value);
}

std::string toString(unsigned value) {
    return formatNumber("%u", value);
}

std::string toString(double value) {
    // to_chars ignores LC_NUMERIC, which could make the point a comma. Room for DBL_MAX in fixed
    // notation (309 digits) plus sign, point and six decimals.
    char buffer[400];
    const std::to_chars_result result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) {
        return std::string();
    }
    // to_chars writes no terminating NUL, so result.ptr marks the end. 1.5 gives "1.500000".
    return std::string(buffer, result.ptr);
}

std::string toString(bool value) {
    return value ? "true" : "false";
}

// Without this overload a string literal would convert to bool and come out as "true".
std::string toString(const char* value) {
    return value == nullptr ? std::string() : std::string(value);
}

std::string trim(const std::string& text) {
    size_t begin = 0;
    while (begin < text.size() && isBlank(text[begin])) {
        ++begin;
    }
    size_t end = text.size();
    // Stopping at begin keeps the length from wrapping when the text is all blanks; the result is
    // then "".
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

bool isEmptyText(const std::string& text, bool blankCounts) {
    if (!blankCounts) {
        return text.empty();
    }
    for (char c : text) {
        if (!isBlank(c)) {
            return false;
        }
    }
    return true;
}

// Appends to out without clearing it. "a,,b," adds "a", "" and "b": inner empty pieces are kept,
// but none follows a final delimiter, and empty text adds nothing.
void splitString(const std::string& text, char delimiter, std::vector<std::string>& out) {
    std::istringstream stream(text);
    std::string piece;
    while (std::getline(stream, piece, delimiter)) {
        out.push_back(piece);
    }
}

std::string joinTexts(const std::vector<std::string>& texts, char separator) {
    std::string joined;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i > 0) {
            joined += separator;
        }
        joined += texts[i];
    }
    return joined;
}

std::string toLowerRange(const std::string& text, unsigned position, unsigned length) {
    // substr throws for a position past the end; a length that reaches too far is merely clipped.
    if (position >= text.size()) {
        return std::string();
    }
    std::string part = text.substr(position, length);
    for (char& c : part) {
        c = asciiLower(c);
    }
    return part;
}

// Reads up to the first NUL, while the std::string overload converts all its bytes, embedded NULs
// included.
std::wstring utf8ToWide(const char* text) {
    if (text == nullptr || *text == '\0') {
        return std::wstring();
    }
    return QString::fromUtf8(text).toStdWString();
}

std::wstring utf8ToWide(const std::string& text) {
    if (text.empty()) {
        return std::wstring();
    }
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdWString();
}

std::string wideToUtf8(const std::wstring& text) {
    return QString::fromStdWString(text).toStdString();
}

// Depends on the local encoding: characters it cannot represent are lost, so local8BitToUtf8 need
// not restore the original.
std::string utf8ToLocal8Bit(const std::string& text) {
    const QByteArray local =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLocal8Bit();
    return std::string(local.constData(), static_cast<size_t>(local.size()));
}

std::string local8BitToUtf8(const std::string& text) {
    return QString::fromLocal8Bit(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

}  // namespace pellora
