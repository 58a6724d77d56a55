/*
 * Pins the exact text that is signed for the S3 store and the percent-encoding of object keys.
 */
#include "transfer/S3Api.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace pellora {
namespace {

TEST(S3SigningTest, TheStringToSignHasFiveLineFeedsAndEndsWithTheObject) {
    const std::string text = S3Api::stringToSign("PUT", "m", "text/plain", "d", "t", "b", "k");
    EXPECT_EQ(text, "PUT\nm\ntext/plain\nd\nx-amz-security-token:t\n/b/k");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
    // The empty Content-MD5 of a request without one keeps its line.
    EXPECT_EQ(S3Api::stringToSign("GET", "", "", "d", "t", "b", "k"),
              "GET\n\n\nd\nx-amz-security-token:t\n/b/k");
}

TEST(S3SigningTest, AnObjectKeyCannotChangeWhatTheUrlAddresses) {
    struct Case {
        const char* key;
        const char* encoded;
    };
    // Slashes stay as path separators, while ? and # are escaped so that they cannot begin a query
    // or a fragment. A literal % becomes %25, or the store would decode it as an escape. The last
    // key shows that encoding goes byte by byte: three UTF-8 bytes give three escapes.
    const Case cases[] = {
        {"uploads/2024/a-b_c.d~e", "uploads/2024/a-b_c.d~e"},
        {"name with blank", "name%20with%20blank"},
        {"q?x=1#frag", "q%3Fx%3D1%23frag"},
        {"a+b&c%d", "a%2Bb%26c%25d"},
        {"\xe6\x96\x87", "%E6%96%87"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(S3Api::encodeObjectKey(c.key), c.encoded);
    }
}

}  // namespace
}  // namespace pellora
