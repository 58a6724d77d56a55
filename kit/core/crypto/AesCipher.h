#pragma once

#include <string>

namespace pellora {

// AES-256-ECB with PKCS#7 padding, under the key made of the 32 hex characters of md5Hex(keySource);
// returned as URL-safe base64. "" when plain is null or keySource is empty (no key can be made from
// it). A NUL-terminated plain text ends at its first NUL; a std::string is enciphered whole, zero
// bytes included.
std::string aesEncryptBase64Url(const char* plain, const std::string& keySource);
std::string aesEncryptBase64Url(const std::string& plain, const std::string& keySource);

}  // namespace pellora
