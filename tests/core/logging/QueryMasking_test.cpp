/*
 * Checks two filters that keep secrets out of logged text. maskAllQueryValues edits its string in
 * place and puts one '#' for each character of a query value, so parameter names and the length of
 * the text survive. storeErrorSummary returns its result instead: an XML error shrinks to its code
 * and message, an HTML page yields nothing, and JSON comes back as it was.
 */
#include "core/logging/DumpMasking.h"

#include <gtest/gtest.h>

#include <string>

namespace pellora {
namespace {

TEST(QueryMaskingTest, EveryQueryValueIsMaskedAndEveryNameStays) {
    struct Case {
        const char* text;
        const char* masked;
    };
    // In the third row the '#' of the fragment follows the mask: k=v#frag gives one mark for v,
    // then the untouched #frag. In ?a==b the value begins after the first '=', so =b gives two
    // marks.
    const Case cases[] = {
        {"https://h.test/b/k?partNumber=2&uploadId=abc", "https://h.test/b/k?partNumber=#&uploadId=###"},
        {"GET /o?e=1700000000&token=x:y HTTP/1.1", "GET /o?e=##########&token=### HTTP/1.1"},
        {"https://h.test/a?flag&k=v#frag", "https://h.test/a?flag&k=##frag"},
        {"https://h.test/no-query", "https://h.test/no-query"},
        {"see 'https://a.test/x?s=1' and \"https://b.test/y?t=22\"",
         "see 'https://a.test/x?s=#' and \"https://b.test/y?t=##\""},
        {"https://h.test/?a==b", "https://h.test/?a=##"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        maskAllQueryValues(text);
        EXPECT_EQ(text, c.masked);
    }
}

TEST(QueryMaskingTest, AStoresErrorAnswerKeepsOnlyItsCodeAndMessage) {
    EXPECT_EQ(storeErrorSummary(
                  "<?xml version=\"1.0\"?>\n<Error><Code>SignatureDoesNotMatch</Code><Message>m</Message>"
                  "<StringToSign>PUT\nx-amz-security-token:secret</StringToSign></Error>"),
              "<Error><Code>SignatureDoesNotMatch</Code><Message>m</Message></Error>");
    EXPECT_EQ(storeErrorSummary("\xEF\xBB\xBF \n<?xml version=\"1.0\"?><Error><Code>AccessDenied</Code>"
                                "<Message>m</Message><HostId>secret</HostId></Error>"),
              "<Error><Code>AccessDenied</Code><Message>m</Message></Error>")
        << "after a byte-order mark";
    EXPECT_EQ(storeErrorSummary("<html><body>secret</body></html>"), "");
    EXPECT_EQ(storeErrorSummary("{\"error\":\"expired\"}"), "{\"error\":\"expired\"}");
    EXPECT_EQ(storeErrorSummary(""), "");
}

}  // namespace
}  // namespace pellora
