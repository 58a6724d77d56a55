#pragma once

#include <string>

namespace pellora::test {

// The services' side of the texts a client enciphers under the application secret (the sign-in
// password, a session id in a path): AES-256-ECB with PKCS#7 padding under the 32 ASCII hex digits
// of the secret's MD5, carried as URL-safe base64 with '=' padding. Written over OpenSSL's EVP
// interface on its own, so that it checks the kit's cipher rather than repeating it.
class StandInCipher {
public:
    static std::string encipher(const std::string& plain, const std::string& secret);
    // False when the text is no URL-safe base64 of whole blocks or its padding is wrong.
    static bool decipher(const std::string& text, const std::string& secret, std::string& plain);
};

}  // namespace pellora::test
