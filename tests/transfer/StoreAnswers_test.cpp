/*
 * Checks the helpers that interpret a store's raw answers, from header lines and XML bodies to
 * ranges and statuses, and those that build a completion body or a file name. Each test passes
 * literal inputs to its helpers and shares no state with the others. Failure shows in two ways: an
 * optional without a value for something absent or malformed, and an exception where an upload id
 * is missing or the store reports an error.
 */
#include "transfer/StoreAnswers.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/transport/NimbException.h"
#include "core/transport/Request.h"

namespace pellora {
namespace {

using Lines = std::vector<std::string>;

// Header lines are passed as received, line ends included. The lookup asks for "ETag" while the
// HTTP/2 rows carry "etag", so names have to match without regard to case.
TEST(StoreAnswersTest, FindsTheETagOfTheLastAnswerByItsWholeName) {
    struct Case {
        const char* name;
        Lines lines;
        std::optional<std::string> etag;
    };
    const Case cases[] = {
        {"HTTP/1.1 form", {"HTTP/1.1 200 OK\r\n", "ETag: \"abc\"\r\n", "\r\n"}, "abc"},
        {"HTTP/2 lower case", {"HTTP/2 200\r\n", "etag: \"abc\"\r\n", "\r\n"}, "abc"},
        {"unquoted", {"HTTP/2 200\r\n", "etag:abc\r\n"}, "abc"},
        {"weak", {"HTTP/2 200\r\n", "etag: W/\"abc\"\r\n"}, "abc"},
        {"missing", {"HTTP/1.1 200 OK\r\n", "Content-Length: 0\r\n", "\r\n"}, std::nullopt},
        // Names that merely contain the word are other headers.
        {"longer name",
         {"HTTP/1.1 200 OK\r\n", "X-ETag-Old: \"zzz\"\r\n", "ETagx: \"yyy\"\r\n"},
         std::nullopt},
        // An interim answer's header is no part of the final answer.
        {"interim answer",
         {"HTTP/1.1 100 Continue\r\n", "ETag: \"old\"\r\n", "\r\n", "HTTP/1.1 200 OK\r\n", "\r\n"},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto found = findAnswerHeader(c.lines, "ETag");
        // This has to be a fatal check: it ends the test when just one side has a value, so c.etag
        // is dereferenced below only when it holds one.
        ASSERT_EQ(found.has_value(), c.etag.has_value());
        if (found) {
            // After the lookup and the unquoting, the forms "abc" in quotes, W/"abc" and plain abc
            // all come down to abc, so tags can be compared whichever form a store uses.
            EXPECT_EQ(unquoteEtag(*found), *c.etag);
        }
    }
}

TEST(StoreAnswersTest, ReadsTheUploadIdOrFails) {
    const std::string normal =
        "<?xml version=\"1.0\" "
        "encoding=\"UTF-8\"?><InitiateMultipartUploadResult><Bucket>b</Bucket><Key>k</Key>"
        "<UploadId>VXBsb2FkIElE-42</UploadId></InitiateMultipartUploadResult>";
    EXPECT_EQ(readUploadId(normal), "VXBsb2FkIElE-42");
    // White space and line breaks around the id are trimmed, and the name of the root element does
    // not matter.
    EXPECT_EQ(readUploadId("<R>\n  <UploadId>\n id \n</UploadId>\n</R>"), "id");

    // An empty id is treated like a missing one, because the later steps of a multipart upload
    // have to name the upload they belong to.
    const char* const failing[] = {
        "<InitiateMultipartUploadResult><Key>k</Key></InitiateMultipartUploadResult>",  // missing
        "<InitiateMultipartUploadResult><UploadId/></InitiateMultipartUploadResult>",   // self-closing
        "<InitiateMultipartUploadResult><UploadId></UploadId></InitiateMultipartUploadResult>",
        "<R><UploadId>unterminated",
        "UploadId UploadId",  // the word twice, but no XML
        "",
    };
    for (const char* xml : failing) {
        SCOPED_TRACE(xml);
        EXPECT_THROW(readUploadId(xml), NimbException);
    }
}

TEST(StoreAnswersTest, CompletionNamesEachPartInOrder) {
    // Part numbers start at 1 and come from the position in the list, so tags must be passed in
    // part order. They are passed without quotes, which the body adds: e1 is written as "e1".
    EXPECT_EQ(completeMultipartXml({}), "<CompleteMultipartUpload></CompleteMultipartUpload>");
    EXPECT_EQ(completeMultipartXml({"e1"}),
              "<CompleteMultipartUpload><Part><PartNumber>1</PartNumber><ETag>\"e1\"</ETag></Part>"
              "</CompleteMultipartUpload>");
    EXPECT_EQ(completeMultipartXml({"e1", "e2"}),
              "<CompleteMultipartUpload><Part><PartNumber>1</PartNumber><ETag>\"e1\"</ETag></Part>"
              "<Part><PartNumber>2</PartNumber><ETag>\"e2\"</ETag></Part></CompleteMultipartUpload>");
    // A tag cannot end the element early.
    EXPECT_EQ(
        completeMultipartXml({"a</ETag>&"}),
        "<CompleteMultipartUpload><Part><PartNumber>1</PartNumber><ETag>\"a&lt;/ETag&gt;&amp;\"</ETag></Part>"
        "</CompleteMultipartUpload>");
}

TEST(StoreAnswersTest, AnErrorDocumentFailsWithItsCode) {
    Request completion("Tq7Api::completeMutipartUpload");
    // Being XML is not enough to fail: a result document passes, and so does an empty body.
    EXPECT_NO_THROW(throwIfErrorDocument(
        "<?xml "
        "version=\"1.0\"?><CompleteMultipartUploadResult><ETag>\"x\"</ETag></CompleteMultipartUploadResult>",
        200, completion));
    EXPECT_NO_THROW(throwIfErrorDocument("", 200, completion));
    try {
        throwIfErrorDocument(
            "<?xml version=\"1.0\"?><Error><Code>InternalError</Code><Message>m</Message></Error>", 200,
            completion);
        FAIL() << "an error document passed";
    } catch (const NimbXmlException& error) {
        EXPECT_STREQ(error.getResult(), "InternalError");
    }
}

TEST(StoreAnswersTest, ContentRangeIsReadStrictly) {
    struct Case {
        const char* value;
        long long first;
        long long last;
        long long total;
    };
    const Case valid[] = {
        {"bytes 0-99/100", 0, 99, 100}, {"bytes 100-199/200", 100, 199, 200}, {"bytes 5-9/*", 5, 9, -1},
        {"bytes */1000", -1, -1, 1000}, {"Bytes  7-7/8 ", 7, 7, 8},
    };
    for (const Case& c : valid) {
        SCOPED_TRACE(c.value);
        const auto range = parseContentRange(c.value);
        ASSERT_TRUE(range.has_value());
        EXPECT_EQ(range->first, c.first);
        EXPECT_EQ(range->last, c.last);
        EXPECT_EQ(range->total, c.total);
    }
    const char* const invalid[] = {"",
                                   "bytes",
                                   "bytes 0-99",
                                   "items 0-9/10",
                                   "bytes -1-5/10",
                                   "bytes 9-5/10",
                                   "bytes 0-10/10",
                                   "bytes */*",
                                   "bytes 0-x/10",
                                   "bytes 1-2/3/4"};
    for (const char* value : invalid) {
        SCOPED_TRACE(value);
        EXPECT_FALSE(parseContentRange(value).has_value());
    }
}

TEST(StoreAnswersTest, OnlyA4xxThatIsNoRetryHintIsDefinitive) {
    struct Case {
        int status;
        bool definitive;
    };
    // 408 and 429 are in the 4xx class but report a timeout and too many requests, where a later
    // try can succeed. 499 checks the upper end of the class; 0, 200 and the 5xx rows lie outside
    // it.
    const Case cases[] = {{400, true},  {403, true}, {404, true},  {499, true},  {408, false},
                          {429, false}, {0, false},  {200, false}, {500, false}, {503, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        EXPECT_EQ(isDefinitiveRefusal(NimbException("x", c.status)), c.definitive);
    }
}

TEST(StoreAnswersTest, ASha1NamesAFileOnlyAs40HexDigits) {
    // Upper case is folded to lower case, so one hash gives one file name however it was written.
    EXPECT_EQ(sha1FileName("0123456789ABCDEF0123456789abcdef01234567"),
              std::optional<std::string>("0123456789abcdef0123456789abcdef01234567"));
    // Length and characters both count: 39 and 41 digits are refused, and so are 40 characters
    // ending in g or a slash. This keeps path separators out of the file name.
    const char* const refused[] = {"",
                                   "0123456789abcdef0123456789abcdef0123456",
                                   "0123456789abcdef0123456789abcdef012345678",
                                   "../../../../../../../../../../etc/passwd1",
                                   "0123456789abcdef0123456789abcdef0123456g",
                                   "0123456789abcdef0123456789abcdef0123456/"};
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(sha1FileName(text).has_value());
    }
}

}  // namespace
}  // namespace pellora
