/*
 * Checks aesEncryptBase64Url against fixed outputs and by decrypting its results with Qt and
 * OpenSSL. The key text is hashed with MD5, and the 32 lower-case hex digits of that hash, not its
 * 16 raw bytes, are the AES-256 key. The cipher runs in ECB mode with padding, and its bytes are
 * written as URL-safe base64 with the trailing '=' kept.
 */
#include "core/crypto/AesCipher.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <QByteArray>
#include <QCryptographicHash>

#include <memory>
#include <string>

namespace pellora {
namespace {

// Decrypts independently of the kit: key from Qt's MD5, base64 by Qt, AES by OpenSSL's decrypt side.
struct Decrypted {
    // Stays false, with plain left empty, when the base64, the key or the padding is bad;
    // cipherLength is set as soon as the base64 has decoded.
    bool ok = false;
    size_t cipherLength = 0;
    std::string plain;
};

Decrypted decrypt(const std::string& encoded, const std::string& keySource) {
    Decrypted result;
    const QByteArray key =
        QCryptographicHash::hash(QByteArray::fromStdString(keySource), QCryptographicHash::Md5).toHex();
    // Aborting on errors makes a '+' or '/' fail the decryption instead of being skipped.
    const auto decoded = QByteArray::fromBase64Encoding(
        QByteArray::fromStdString(encoded),
        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || key.size() != 32) {
        return result;
    }
    const QByteArray cipher = *decoded;
    result.cipherLength = static_cast<size_t>(cipher.size());
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            &EVP_CIPHER_CTX_free);
    // One block more than the cipher text, because OpenSSL may write up to a block beyond the
    // input length during an update.
    std::string plain(static_cast<size_t>(cipher.size()) + 16, '\0');
    int n = 0;
    int last = 0;
    if (EVP_DecryptInit_ex(context.get(), EVP_aes_256_ecb(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()), nullptr) != 1 ||
        EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(&plain[0]), &n,
                          reinterpret_cast<const unsigned char*>(cipher.constData()),
                          static_cast<int>(cipher.size())) != 1 ||
        EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(&plain[n]), &last) != 1) {
        return result;
    }
    // Cuts off the padding and the spare block. For "hello" the update holds its only block back,
    // so n is 0 and the final call delivers the 5 bytes.
    plain.resize(static_cast<size_t>(n + last));
    result.plain = plain;
    result.ok = true;
    return result;
}

TEST(AesCipherTest, KnownAnswer) {
    EXPECT_EQ(aesEncryptBase64Url("hello", "secret"), "i9r4aRlKUTeOOPwibCUs8W==");
    EXPECT_EQ(aesEncryptBase64Url("0123456789abcdef", "secret"),
              "tLEVRAe_oi1TKLM0YX4kM7u_nt0sd40OOCPxjUImHy8=");
}

TEST(AesCipherTest, RoundTripsThroughAnIndependentDecrypt) {
    struct Case {
        std::string plain;
        size_t cipherLength;
        size_t outputLength;
    };
    // Padding adds 1 to 16 bytes, so 15 bytes fill one block while 16 need a second. Base64 turns
    // each started group of 3 bytes into 4 characters: 16 bytes give 24, 32 give 44 and 112 give
    // 152.
    const Case cases[] = {
        {"", 16, 24},
        {"p", 16, 24},
        {std::string(15, 'x'), 16, 24},
        {"0123456789abcdef", 32, 44},
        {std::string(17, 'y'), 32, 44},
        {"p\xc3\xa4ssw\xc3\xb6rd \xe4\xb8\xad", 16, 24},  // 14 bytes of UTF-8
        {"\xe4\xb8\xad\xe6\x96\x87\xe5\xaf\x86\xe7\xa0\x81\xe5\xad\x97\xe7\xac\xa6", 32, 44},  // 18 bytes
        {std::string(100, 'z'), 112, 152},
    };
    for (const std::string& keySource : {std::string("session-key-1"), std::string("k")}) {
        for (const Case& c : cases) {
            const std::string encoded = aesEncryptBase64Url(c.plain, keySource);
            EXPECT_EQ(encoded.size(), c.outputLength) << c.plain;
            EXPECT_EQ(encoded.find_first_of("+/"), std::string::npos) << encoded;
            const Decrypted back = decrypt(encoded, keySource);
            ASSERT_TRUE(back.ok) << c.plain;
            EXPECT_EQ(back.cipherLength, c.cipherLength);
            EXPECT_EQ(back.plain, c.plain);
            const Decrypted wrongKey = decrypt(encoded, keySource + "x");
            // A wrong key normally fails the padding check, but garbage can end in valid padding
            // by chance, so only getting the same plain text back counts as a failure.
            EXPECT_FALSE(wrongKey.ok && wrongKey.plain == c.plain);
        }
    }
}

// A password or session id may hold a zero byte: the string form enciphers every byte of it, the
// NUL-terminated form ends at the first.
TEST(AesCipherTest, AStringKeepsItsZeroBytesATextEndsAtItsFirstNul) {
    for (const std::string& withNul :
         {std::string("ab\0cd", 5), std::string("\0", 1), std::string("0123456789abcde\0", 16) + "tail"}) {
        const Decrypted back = decrypt(aesEncryptBase64Url(withNul, "key"), "key");
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.plain, withNul);
        EXPECT_EQ(back.cipherLength, (withNul.size() / 16 + 1) * 16);
        // c_str() selects the NUL-terminated form: "ab\0cd" comes back as "ab", and a lone zero
        // byte as empty text.
        EXPECT_EQ(decrypt(aesEncryptBase64Url(withNul.c_str(), "key"), "key").plain,
                  withNul.substr(0, withNul.find('\0')));
    }
}

TEST(AesCipherTest, NoPlainOrNoKeyGivesNothing) {
    // Null differs from empty text here, since an empty plain text is encrypted to a full block of
    // 24 characters.
    EXPECT_EQ(aesEncryptBase64Url(static_cast<const char*>(nullptr), "key"), "");
    // No key can be made from an empty text: nothing is encrypted under a guessable key.
    EXPECT_EQ(aesEncryptBase64Url("secret password", ""), "");
}

}  // namespace
}  // namespace pellora
