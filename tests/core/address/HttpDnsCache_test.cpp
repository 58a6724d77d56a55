/*
 * These tests pin down how looked-up host addresses are cached on disk, how a request is signed
 * and how an enciphered answer is opened. The cache tests write and read real files in a temporary
 * folder, sometimes by hand and sometimes through writeHttpDnsCache, so that each side is checked
 * against literal text as well as against the other. The file stores an absolute expiry, while a
 * read hands back the seconds that remain, so tests that involve the clock allow for a second
 * passing. The deciphering tests share two generated keys, one that answers are made for and one
 * that must not open them.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QFileInfo>
#include <QTemporaryDir>
#include <climits>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include "core/address/HttpDns.h"
#include "core/address/RsaAnswerKey.h"
#include "support/HttpDnsAnswerKey.h"

namespace pellora {
namespace {

using Strings = std::vector<std::string>;

// A file that cannot be opened gives an empty string, not an error, so a missing file shows up as
// a failed comparison.
std::string readBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// The temporary stream closes at the end of the statement, so the bytes are flushed before the
// next line reads them. Opening it also truncates whatever the file held.
void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

int64_t now() {
    return static_cast<int64_t>(std::time(nullptr));
}

class HttpDnsCacheTest : public ::testing::Test {
protected:
    // The closing slash is part of the contract: the tests append the host name directly to this
    // text, and the cache functions get it in the same form.
    std::string folder() const { return folder_.path().toStdString() + "/"; }
    // A new fixture object is made for each test and the directory goes with it, so no cache file
    // is carried from one test to the next.
    QTemporaryDir folder_;
};

TEST_F(HttpDnsCacheTest, CacheTextIsExactlyOneLineOfJson) {
    // The third argument is the finished expiry and is printed unchanged, as a JSON string and not
    // as a number. A negative one such as -5 keeps its sign.
    EXPECT_EQ(httpDnsCacheText("account.pellora.test", {"10.0.0.1", "10.0.0.2", "10.0.0.3"}, 1700000600),
              "[{\"domain\":\"account.pellora.test\",\"ip\":\"10.0.0.1;10.0.0.2;10.0.0.3\","
              "\"ttl\":\"1700000600\"}]");
    EXPECT_EQ(httpDnsCacheText("h.pellora.test", {"10.0.0.1"}, -5),
              "[{\"domain\":\"h.pellora.test\",\"ip\":\"10.0.0.1\",\"ttl\":\"-5\"}]");
    // Quotes in a text stay inside its member: it cannot close the entry and forge one of its own.
    const std::string text =
        httpDnsCacheText("h.pellora.test", {R"(10.0.0.1", "ttl": "4102444800"}, {"ip": "x)"}, 7);
    // The true expiry in this text is 7, long past. The read could succeed only if the forged ttl
    // of 4102444800 were taken for a member of the entry.
    Strings addresses;
    int ttl = 0;
    writeBytes(folder() + "h.pellora.test", text);
    EXPECT_FALSE(readHttpDnsCache("h.pellora.test", addresses, ttl, folder())) << text;
}

TEST_F(HttpDnsCacheTest, ExpiryIsThe32BitSumOfNowAndTtl) {
    struct Case {
        int64_t now;
        int ttl;
        int32_t expiry;
    };
    // The sum keeps its low 32 bits and is read as signed. 0x100000005 + 10 is 0x10000000F, which
    // leaves 15; 0x7FFFFFFF + 1 is 0x80000000, which is INT32_MIN; 0xFFFFFFF0 + 0 is 2^32 - 16,
    // which reads as -16.
    const Case cases[] = {
        {1700000000, 600, 1700000600},
        {0x100000005LL, 10, 15},
        {0x7FFFFFFFLL, 1, INT32_MIN},
        {0xFFFFFFF0LL, 0, -16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(httpDnsCacheExpiry(c.now, c.ttl), c.expiry) << c.now << " + " << c.ttl;
    }
}

TEST_F(HttpDnsCacheTest, WriteReplacesTheFileWithOneLine) {
    const std::string path = folder() + "account.pellora.test";
    // The old content is much longer than the new line, so a write that did not truncate would
    // leave a tail of x and fail the exact comparison below.
    writeBytes(path, std::string(5000, 'x'));
    const int64_t before = now();
    ASSERT_TRUE(writeHttpDnsCache("account.pellora.test", {"10.0.0.1", "10.0.0.2"}, 600, folder()));
    const int64_t after = now();
    const std::string bytes = readBytes(path);
    bool matched = false;
    // The clock may tick during the write. Each second from before to after is therefore tried:
    // with 1000 and 1001, an expiry of 1600 or 1601 matches.
    for (int64_t at = before; at <= after; ++at) {
        matched = matched ||
                  bytes == "[{\"domain\":\"account.pellora.test\",\"ip\":\"10.0.0.1;10.0.0.2\",\"ttl\":\"" +
                               std::to_string(at + 600) + "\"}]";
    }
    EXPECT_TRUE(matched) << bytes;

    Strings addresses;
    int ttl = 0;
    ASSERT_TRUE(readHttpDnsCache("account.pellora.test", addresses, ttl, folder()));
    EXPECT_EQ(addresses, Strings({"10.0.0.1", "10.0.0.2"}));
    // What comes back is the expiry less the current time, so a 600 second entry may already have
    // lost a second or two.
    EXPECT_GE(ttl, 598);
    EXPECT_LE(ttl, 600);
}

TEST_F(HttpDnsCacheTest, ReadTakesTheFirstObjectWhileItIsValid) {
    const std::string valid = std::to_string(now() + 300);
    const std::string expired = std::to_string(now() - 1);
    struct Case {
        const char* name;
        std::string content;
        bool found;
        Strings addresses;
    };
    // The expiry is exclusive: an entry whose ttl equals the current second is refused. An empty
    // ip text with a valid ttl is still a hit, with no addresses. Elements that are not objects
    // are skipped, but once an object is found it decides the result, even if a later one is still
    // valid.
    const Case cases[] = {
        {"valid",
         "[{\"ip\":\"10.0.0.1;10.0.0.2;10.0.0.3\", \"domain\": \"h.pellora.test\", \"ttl\": \"" + valid +
             "\"}]",
         true,
         {"10.0.0.1", "10.0.0.2", "10.0.0.3"}},
        {"first object after other elements",
         "[1, \"x\", {\"ip\":\"10.0.0.4\", \"ttl\": \"" + valid + "\"}]",
         true,
         {"10.0.0.4"}},
        {"valid without addresses", "[{\"ip\":\"\", \"ttl\": \"" + valid + "\"}]", true, {}},
        {"expires now", "[{\"ip\":\"10.0.0.1\", \"ttl\": \"" + std::to_string(now()) + "\"}]", false, {}},
        {"expired", "[{\"ip\":\"10.0.0.1\", \"ttl\": \"" + expired + "\"}]", false, {}},
        {"later objects do not count",
         "[{\"ip\":\"10.0.0.1\", \"ttl\": \"" + expired +
             "\"}, {\"ip\":\"10.0.0.2\", "
             "\"ttl\": \"" +
             valid + "\"}]",
         false,
         {}},
        {"no ttl", "[{\"ip\":\"10.0.0.1\"}]", false, {}},
        {"object root", "{\"ip\":\"10.0.0.1\", \"ttl\": \"" + valid + "\"}", false, {}},
        {"no object", "[\"10.0.0.1\"]", false, {}},
        {"not JSON", "10.0.0.1", false, {}},
        {"empty", "", false, {}},
    };
    for (const Case& c : cases) {
        writeBytes(folder() + "h.pellora.test", c.content);
        // Both outputs start with values no case expects, so a hit has to replace them. The case
        // without addresses passes only if the old entry is cleared.
        Strings addresses = {"stale"};
        int ttl = -1;
        EXPECT_EQ(readHttpDnsCache("h.pellora.test", addresses, ttl, folder()), c.found) << c.name;
        // After a refusal the outputs are not checked, so callers should go by the return value
        // alone.
        if (c.found) {
            EXPECT_EQ(addresses, c.addresses) << c.name;
            EXPECT_GE(ttl, 299) << c.name;
            EXPECT_LE(ttl, 300) << c.name;
        }
    }
    Strings addresses;
    int ttl = 0;
    EXPECT_FALSE(readHttpDnsCache("missing.pellora.test", addresses, ttl, folder()));
}

TEST_F(HttpDnsCacheTest, OnlyPlainHostNamesBecomeFileNames) {
    struct Case {
        const char* name;
        bool usable;
    };
    // Letters, digits, hyphens and dots pass, but "." and ".." do not, since they name
    // directories. Either slash, a colon, a space and an underscore are each enough to refuse a
    // name.
    const Case cases[] = {
        {"account.pellora.test", true},
        {"a-b.c0", true},
        {"localhost", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../escape", false},
        {"a/b", false},
        {"a_b.test", false},
        {"a b", false},
        {"h\\x", false},
        {"h:443", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isCacheFileName(c.name), c.usable) << c.name;
    }

    // Names that are refused are neither written nor read, even when such a file exists.
    QTemporaryDir inner(folder_.filePath("inner-XXXXXX"));
    const std::string innerFolder = inner.path().toStdString() + "/";
    // From the inner folder this name would resolve to "escape" in the outer one, which is where
    // the next check looks for it.
    EXPECT_FALSE(writeHttpDnsCache("../escape", {"10.0.0.1"}, 600, innerFolder));
    EXPECT_FALSE(QFileInfo::exists(folder_.filePath("escape")));
    // The content is a valid entry with 300 seconds left, so nothing but the name can make the
    // read fail.
    writeBytes(innerFolder + "a_b.test",
               "[{\"ip\":\"10.0.0.1\", \"ttl\": \"" + std::to_string(now() + 300) + "\"}]");
    Strings addresses;
    int ttl = 0;
    EXPECT_FALSE(readHttpDnsCache("a_b.test", addresses, ttl, innerFolder));
    // Without a cache folder there is no cache (never a file beside the process).
    EXPECT_FALSE(writeHttpDnsCache("h.pellora.test", {"10.0.0.1"}, 600, ""));
}

// The date is an input like the others, so the digest can be a literal: 40 lowercase hex digits
// for the 20 bytes of a SHA-1.
TEST(HttpDnsSign, IsTheHexSha1OfSecretMd5TypeAndDate) {
    EXPECT_EQ(httpDnsSign("00112233445566778899aabbccddeeff", "d41d8cd98f00b204e9800998ecf8427e",
                          "application/x-www-form-urlencoded", "Sun, 06 Nov 1994 08:49:37 GMT"),
              "ebdc09b29d23030f0c3f4329ce32a0977eaee3c7");
}

// Key generation is slow enough to do once for the suite.
class RsaAesDecryptTest : public ::testing::Test {
protected:
    // The keys have to be static because each test runs on its own fixture object; members of that
    // object would be generated again every time.
    static void SetUpTestSuite() {
        key_ = std::make_unique<test::HttpDnsAnswerKey>();
        otherKey_ = std::make_unique<test::HttpDnsAnswerKey>();
    }
    // Frees the keys while the program is still running normally instead of leaving them to static
    // destruction at exit.
    static void TearDownTestSuite() {
        key_.reset();
        otherKey_.reset();
    }
    static std::unique_ptr<test::HttpDnsAnswerKey> key_;
    static std::unique_ptr<test::HttpDnsAnswerKey> otherKey_;
};

std::unique_ptr<test::HttpDnsAnswerKey> RsaAesDecryptTest::key_;
std::unique_ptr<test::HttpDnsAnswerKey> RsaAesDecryptTest::otherKey_;

// The PEM text of a private key in PKCS#8 form.
std::string pkcs8Pem(EVP_PKEY* key) {
    std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new(BIO_s_mem()), BIO_free);
    // The null cipher leaves the key unencrypted, so it can be read back without a password.
    EXPECT_EQ(PEM_write_bio_PKCS8PrivateKey(out.get(), key, nullptr, nullptr, 0, nullptr, nullptr), 1);
    char* data = nullptr;
    // The pointer leads into the BIO's own memory, which has no terminating zero. The string must
    // be built with the size, and before the BIO is freed on return.
    const long size = BIO_get_mem_data(out.get(), &data);
    return std::string(data, static_cast<size_t>(size));
}

TEST_F(RsaAesDecryptTest, TheAnswerKeyIsParsedOnceAndMustBeRsa) {
    const std::string pem = key_->privateKeyPem();
    const std::shared_ptr<const RsaAnswerKey> first = RsaAnswerKey::fromPem(pem);
    ASSERT_NE(first, nullptr);
    // Comparing the pointers tests for the same object, not merely equal keys. Since first is
    // still held, its address cannot have been reused by a second parse.
    EXPECT_EQ(RsaAnswerKey::fromPem(pem), first) << "the same text is not parsed again";
    EXPECT_NE(RsaAnswerKey::fromPem(otherKey_->privateKeyPem()), first);

    // The same key in PKCS#8 form deciphers too; a key of another kind is none.
    std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                 BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> rsa(
        PEM_read_bio_PrivateKey(in.get(), nullptr, nullptr, nullptr), EVP_PKEY_free);
    ASSERT_NE(rsa, nullptr);
    const test::HttpDnsAnswerKey::Enciphered answer = key_->encipher("[{\"ip\":\"10.0.0.1\"}]");
    std::string out;
    EXPECT_TRUE(rsaAesDecrypt(answer.list, answer.sign, pkcs8Pem(rsa.get()), out));
    EXPECT_EQ(out, "[{\"ip\":\"10.0.0.1\"}]");

    // This is a well-formed private key in the same PEM form, so the null result must come from
    // its kind and not from unreadable text.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> ec(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"),
                                                           EVP_PKEY_free);
    ASSERT_NE(ec, nullptr);
    EXPECT_EQ(RsaAnswerKey::fromPem(pkcs8Pem(ec.get())), nullptr);
    EXPECT_EQ(RsaAnswerKey::fromPem("not a key"), nullptr);
}

TEST_F(RsaAesDecryptTest, DeciphersTheServicesAnswer) {
    const std::string list = "[{\"ip\":\"10.0.0.1;10.0.0.2\",\"ttl\":\"600\"}]";
    struct Case {
        const char* name;
        std::string plain;
        bool padding;
        std::string expected;
    };
    // 4095 bytes are the longest padded text, as padding fills them to exactly 4096. Text is cut
    // at its first zero byte. The unpadded text ending in "f" stays whole because that byte is
    // above 16, while the last one loses three bytes ("d", 7 and 3) and keeps 13 characters.
    const Case cases[] = {
        {"answer", list, true, list},
        {"one byte", "x", true, "x"},
        {"whole block padded", std::string(16, 'a'), true, std::string(16, 'a')},
        {"largest", std::string(4095, 'b'), true, std::string(4095, 'b')},
        {"text ends at a zero byte", std::string("abc\0def", 7), true, "abc"},
        {"no padding", "0123456789abcdef", false, "0123456789abcdef"},
        // A final byte from 1 to 16 is taken for padding and cleared, whatever precedes it.
        {"unpadded text ending in 3", std::string("0123456789abcd\x07\x03", 16), false, "0123456789abc"},
    };
    for (const Case& c : cases) {
        const test::HttpDnsAnswerKey::Enciphered answer = key_->encipher(c.plain, 32, c.padding);
        std::string out = "stale";
        ASSERT_TRUE(rsaAesDecrypt(answer.list, answer.sign, key_->privateKeyPem(), out)) << c.name;
        EXPECT_EQ(out, c.expected) << c.name;
    }
}

TEST_F(RsaAesDecryptTest, TrailingPartialBlockIsIgnored) {
    const test::HttpDnsAnswerKey::Enciphered answer = key_->encipher("[{\"ip\":\"10.0.0.1\"}]");
    std::string cipher = QByteArray::fromBase64(QByteArray::fromStdString(answer.list)).toStdString();
    // The text has 19 bytes and enciphers to 32, so the input becomes 37 bytes: two whole blocks
    // that are deciphered and five bytes that do not fill a third.
    cipher += "12345";
    std::string out;
    ASSERT_TRUE(
        rsaAesDecrypt(test::HttpDnsAnswerKey::base64(cipher), answer.sign, key_->privateKeyPem(), out));
    EXPECT_EQ(out, "[{\"ip\":\"10.0.0.1\"}]");
}

TEST_F(RsaAesDecryptTest, RefusesWhatItCannotDecipher) {
    const test::HttpDnsAnswerKey::Enciphered good = key_->encipher("[]");
    // One byte more than the largest accepted text: 4096 bytes need a further block of padding,
    // which makes 4112 bytes of cipher text.
    const test::HttpDnsAnswerKey::Enciphered tooLong = key_->encipher(std::string(4096, 'c'));
    // The answer is well formed apart from its 16 byte key, where 32 are needed, so the key length
    // alone causes the refusal.
    const test::HttpDnsAnswerKey::Enciphered shortKey = key_->encipher("[]", 16);
    struct Case {
        const char* name;
        std::string list;
        std::string sign;
        std::string pem;
    };
    const Case cases[] = {
        {"more than 4096 bytes of cipher text", tooLong.list, tooLong.sign, key_->privateKeyPem()},
        {"another answer key", good.list, good.sign, otherKey_->privateKeyPem()},
        {"no answer key", good.list, good.sign, ""},
        {"answer key not PEM", good.list, good.sign, "not a key"},
        {"key too short for AES-256", shortKey.list, shortKey.sign, key_->privateKeyPem()},
        {"sign not enciphered", good.list, test::HttpDnsAnswerKey::base64(std::string(128, 'k')),
         key_->privateKeyPem()},
        {"empty sign", good.list, "", key_->privateKeyPem()},
    };
    for (const Case& c : cases) {
        std::string out = "stale";
        EXPECT_FALSE(rsaAesDecrypt(c.list, c.sign, c.pem, out)) << c.name;
    }
}

}  // namespace
}  // namespace pellora
