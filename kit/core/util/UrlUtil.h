#pragma once

#include <cstddef>
#include <string>

namespace pellora {

// Whether urlEncode escapes the byte: control bytes, space, " # % & + . / < > ? [ \ ] ^ ` { | },
// DEL and every byte from 0x80.
bool isUrlEscapedChar(unsigned char c);
// Escaped bytes become '%' and two lower-case hex digits; all others are copied.
std::string urlEncode(const std::string& text);
// Appends the encoding of the bytes before the first NUL.
void urlEncodeTo(const char* text, std::string& out);
// One path segment or query value that no server can split or reinterpret: every byte but ASCII
// letters, digits, '-', '_' and '=' becomes '%' and two lower-case hex digits (so '.' too, and the
// sub-delimiters that urlEncode keeps, such as ';' and ',').
std::string urlEncodeComponent(const std::string& text);

// The host of a URL: the first run of two or more dot-separated words of letters, digits, '_'
// and '-' (the last word without '-'), the same text the pattern "((\w|-)+\.)+\w+" finds first.
// Matched in one linear pass, so no URL length can make it slow or exhaust the stack.
std::string getUrlHost(const std::string& url);
// Where getUrlHost's text lies in url; false when there is none.
bool findUrlHost(const std::string& url, size_t& position, size_t& length);

// Not empty, a letter first, then letters, digits, '+', '-' or '.'.
bool isValidUrlScheme(const std::string& scheme);

// Scheme (lower case, empty when the URL has none) and host of a URL.
struct UrlOrigin {
    std::string scheme;
    std::string host;

    // Surrounding blanks and a leading "url:" are skipped; a URL starting with '#' or with a '/'
    // before its first ':' has no scheme.
    void parse(const std::string& url);
};

}  // namespace pellora
