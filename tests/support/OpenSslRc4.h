#pragma once

#include <string>

namespace pellora::test {

// RC4 of OpenSSL's legacy provider, keyed from a hex text, with a fresh keystream: independent of
// the kit's own cipher. Throws std::runtime_error when the provider is missing.
std::string openSslRc4(const std::string& hexKey, const std::string& data);

}  // namespace pellora::test
