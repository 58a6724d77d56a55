#pragma once

#include <string>

namespace pellora {

// HMAC-SHA1 (RFC 2104) over OpenSSL: the 20 digest bytes, "" only when it could not be computed.
std::string hmacSha1(const std::string& key, const std::string& data);

}  // namespace pellora
