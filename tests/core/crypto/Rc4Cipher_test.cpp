/*
 * Checks Rc4Cipher against published keystreams and cipher texts. The key is given as hex text,
 * and each crypt call takes input, input offset, count, output and output offset, then leaves the
 * cipher further along its keystream. Encrypting and decrypting are the same call, but each
 * direction has to start from a new object.
 */
#include "core/crypto/Rc4Cipher.h"
#include "core/crypto/Hex.h"

#include <gtest/gtest.h>

#include <string>

namespace pellora {
namespace {

std::string keystream(const std::string& hexKey, size_t length) {
    Rc4Cipher cipher(hexKey);
    std::string zeros(length, '\0');
    std::string out(length, '\0');
    // RC4 XORs the keystream onto its input, so zero bytes in give the bare keystream out.
    cipher.crypt(zeros.data(), 0, static_cast<int>(length), &out[0], 0);
    return toHex(out);
}

TEST(Rc4CipherTest, Rfc6229Keystreams) {
    struct Case {
        const char* key;
        const char* first32;
    };
    const Case cases[] = {
        {"0102030405",
         "b2396305f03dc027ccc3524a0a1118a8"
         "6982944f18fc82d589c403a47a0d0919"},
        {"0102030405060708090a0b0c0d0e0f10",
         "9ac7cc9a609d1ef7b2932899cde41b97"
         "5248c4959014126a6e8a84f11d1a9e1c"},
        // Upper-case digits give the same key bytes; an odd last digit is ignored.
        {"0102030405060708090A0B0C0D0E0F10",
         "9ac7cc9a609d1ef7b2932899cde41b97"
         "5248c4959014126a6e8a84f11d1a9e1c"},
        {"01020304057",
         "b2396305f03dc027ccc3524a0a1118a8"
         "6982944f18fc82d589c403a47a0d0919"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keystream(c.key, 32), c.first32) << c.key;
    }
}

TEST(Rc4CipherTest, ClassicPlainTexts) {
    struct Case {
        const char* hexKey;
        std::string plain;
        const char* cipher;
    };
    const Case cases[] = {
        {"4b6579", "Plaintext", "bbf316e8d940af0ad3"},                       // key "Key"
        {"57696b69", "pedia", "1021bf0420"},                                 // key "Wiki"
        {"536563726574", "Attack at dawn", "4543cb48deea40ac797757fb1333"},  // key "Secret"
    };
    for (const Case& c : cases) {
        std::string buffer = c.plain;
        // Input and output are the same buffer, so this also checks that working in place is
        // allowed.
        Rc4Cipher(c.hexKey).crypt(buffer.data(), 0, static_cast<int>(buffer.size()), &buffer[0], 0);
        EXPECT_EQ(toHex(buffer), c.cipher);
        // Decryption is the same operation with a fresh state.
        Rc4Cipher(c.hexKey).crypt(buffer.data(), 0, static_cast<int>(buffer.size()), &buffer[0], 0);
        EXPECT_EQ(buffer, c.plain);
    }
}

TEST(Rc4CipherTest, CallsContinueTheKeystreamAndHonourOffsets) {
    const std::string whole = keystream("0102030405", 32);

    Rc4Cipher pieces("0102030405");
    std::string input(40, '\0');
    std::string output(40, '\x55');
    // Ten bytes go to positions 5 to 14 and the next 22 to positions 15 to 36. Together they must
    // equal one 32-byte run, which fails if the second call restarts the keystream. The 0x55 bytes
    // before and after show that nothing else is written.
    pieces.crypt(input.data(), 3, 10, &output[0], 5);
    pieces.crypt(input.data(), 0, 22, &output[0], 15);
    EXPECT_EQ(output.substr(0, 5), std::string(5, '\x55'));
    EXPECT_EQ(toHex(output.substr(5, 32)), whole);
    EXPECT_EQ(output.substr(37), std::string(3, '\x55'));
}

TEST(Rc4CipherTest, KeyWithoutBytesStillWorks) {
    // Never passed by the callers; it must not fail, and both forms give the same unkeyed state.
    EXPECT_EQ(keystream("", 16), keystream("7", 16));
    EXPECT_EQ(keystream("", 16).size(), 32u);
}

}  // namespace
}  // namespace pellora
