/*
 * Checks the standard and URL-safe base64 encoders and the decoder, first with fixed texts and
 * then against Qt. Both encoders pad with '='. The decoder knows the standard alphabet only and
 * reports no errors, so bad input shows up as wrong or fewer bytes.
 */
#include "core/crypto/Base64.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <random>
#include <string>

namespace pellora {
namespace {

// Goes through the pointer and length form, so zero bytes in the string are encoded too.
std::string encode(const std::string& bytes) {
    return base64Encode(reinterpret_cast<const unsigned char*>(bytes.data()),
                        static_cast<unsigned>(bytes.size()));
}

std::string urlEncode64(const std::string& bytes) {
    return base64UrlEncode(reinterpret_cast<const unsigned char*>(bytes.data()),
                           static_cast<unsigned>(bytes.size()));
}

TEST(Base64Test, Rfc4648Vectors) {
    struct Case {
        const char* bytes;
        const char* text;
    };
    const Case cases[] = {{"", ""},
                          {"f", "Zg=="},
                          {"fo", "Zm8="},
                          {"foo", "Zm9v"},
                          {"foob", "Zm9vYg=="},
                          {"fooba", "Zm9vYmE="},
                          {"foobar", "Zm9vYmFy"}};
    for (const Case& c : cases) {
        EXPECT_EQ(encode(c.bytes), c.text);
        EXPECT_EQ(base64Encode(std::string(c.bytes)), c.text);
        EXPECT_EQ(base64Decode(c.text, static_cast<unsigned>(std::string(c.text).size())), c.bytes);
        EXPECT_EQ(base64Decode(std::string(c.text)), c.bytes);
    }
}

TEST(Base64Test, EdgeCases) {
    EXPECT_EQ(base64Encode(nullptr, 3), "");
    EXPECT_EQ(encode(std::string(1, '\0')), "AA==");
    // The bytes FB FF split into the six-bit values 62, 63 and 60. The first two are where the
    // alphabets differ: "-_" here, "+/" in the standard form.
    EXPECT_EQ(urlEncode64("\xfb\xff"), "-_8=");
    EXPECT_EQ(encode("\xfb\xff"), "+/8=");
    EXPECT_EQ(base64UrlEncode(std::string("\xfb\xff")), "-_8=");
    // The zero byte belongs to the result, so the expected string needs an explicit length.
    EXPECT_EQ(base64Decode("QQA=", 4), std::string("A\0", 2));
    EXPECT_EQ(base64Decode(std::string("AAAA")), std::string(3, '\0'));
}

TEST(Base64Test, DecodingIsLenient) {
    EXPECT_EQ(base64Decode(nullptr, 4), "");
    EXPECT_EQ(base64Decode("", 0), "");
    // Missing padding, and any number of trailing '='.
    EXPECT_EQ(base64Decode("Zm9vYg"), "foob");
    EXPECT_EQ(base64Decode("Zm9vYg===="), "foob");
    EXPECT_EQ(base64Decode("===="), "");
    // Only the given length is read.
    EXPECT_EQ(base64Decode("Zm9vYmFy", 4), "foo");
    // A lone last character carries no whole byte.
    EXPECT_EQ(base64Decode("Zm9vY"), "foo");
    // Characters outside the alphabet give wrong bytes, never an error.
    EXPECT_EQ(base64Decode("Zm*v").size(), 3u);
    // URL-safe text keeps its length but not its content, as '-' and '_' are outside the decoder's
    // alphabet.
    EXPECT_EQ(base64Decode("-_8=").size(), 2u);
    EXPECT_NE(base64Decode("-_8="), "\xfb\xff");
}

TEST(Base64Test, AgreesWithQtOnRandomData) {
    // The fixed seed produces the same bytes on each run, so a failure can be repeated.
    std::mt19937 generator(11);
    // Lengths 0 to 299 cover all three padding cases many times.
    for (int length = 0; length < 300; ++length) {
        std::string bytes(static_cast<size_t>(length), '\0');
        for (char& c : bytes) {
            c = static_cast<char>(generator() & 0xFF);
        }
        const QByteArray raw(bytes.data(), static_cast<qsizetype>(bytes.size()));
        EXPECT_EQ(encode(bytes), raw.toBase64().toStdString());
        EXPECT_EQ(urlEncode64(bytes),
                  raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::KeepTrailingEquals).toStdString());
        EXPECT_EQ(base64Decode(encode(bytes)), bytes);
    }
}

}  // namespace
}  // namespace pellora
