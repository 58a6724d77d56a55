#pragma once

#include <string>

namespace pellora {

// Standard alphabet with '=' padding.
std::string base64Encode(const unsigned char* data, unsigned length);
std::string base64Encode(const std::string& bytes);
// URL-safe alphabet ('-' and '_' for '+' and '/'), '=' padding kept.
std::string base64UrlEncode(const unsigned char* data, unsigned length);
std::string base64UrlEncode(const std::string& bytes);
// Standard alphabet. Lenient: trailing '=' are dropped, nothing is validated, characters outside
// the alphabet give wrong bytes rather than an error.
std::string base64Decode(const char* text, unsigned length);
std::string base64Decode(const std::string& text);

}  // namespace pellora
