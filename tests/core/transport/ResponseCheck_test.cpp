/*
 * Builds finished responses by hand and checks what checkResponse makes of them: either it returns
 * and the parsed answer is in the JSON document, or it throws the NimbException kind that fits the
 * body. Status, body shape and libcurl code decide the kind, and the exception carries status,
 * result text and message. Whether a markup answer may be retried also depends on the network
 * state, a process-wide override that the tests set and then hand back to the system.
 */
#include "core/transport/ResponseCheck.h"

#include "core/json/JsonGetters.h"
#include "core/json/JsonQtDocument.h"
#include "core/platform/NetworkAlive.h"
#include "core/transport/HttpResponse.h"
#include "core/transport/NimbException.h"

#include <gtest/gtest.h>

#include <string>

namespace pellora {
namespace {

// A response as the transport builds it: status line, body bytes, finish.
HttpResponse makeResponse(int status, const std::string& body, int curlCode = 0) {
    HttpResponse response;
    // Status 0 stands for no answer at all, so no status line is fed and only finish reports the
    // 0.
    if (status != 0) {
        const std::string statusLine = "HTTP/1.1 " + std::to_string(status) + " X\r\n";
        response.onHeader(statusLine.data(), statusLine.size());
    }
    response.onData(body.data(), body.size());
    response.finish(curlCode, status);
    return response;
}

// Nothing means checkResponse must return normally; Plain is a NimbException that is none of the
// more special kinds.
enum class Thrown { Nothing, Plain, Json, Result, Xml, Html };

// For rows that expect Nothing, the fields after thrown are not looked at.
struct CheckCase {
    const char* name;
    int status;
    std::string body;
    Thrown thrown;
    int code;             // expected exception code
    std::string result;   // expected getResult
    std::string message;  // expected what(); "<body>" stands for the body
    // Holds only while the network counts as up, which the fixture forces.
    bool retryableOnline;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const CheckCase& c, std::ostream* out) {
    *out << c.name;
}

// A dynamic_cast also succeeds for a base class of the thrown object, so the order of these tests
// matters wherever one kind derives from another: the more special one has to be asked first.
Thrown kindOf(const NimbException& e) {
    if (dynamic_cast<const NimbXmlException*>(&e)) {
        return Thrown::Xml;
    }
    if (dynamic_cast<const NimbHtmlException*>(&e)) {
        return Thrown::Html;
    }
    if (dynamic_cast<const NimbResultException*>(&e)) {
        return Thrown::Result;
    }
    if (dynamic_cast<const NimbJsonException*>(&e)) {
        return Thrown::Json;
    }
    return Thrown::Plain;
}

class CheckResponseTable : public ::testing::TestWithParam<CheckCase> {
protected:
    // Without the override, isRetryable would depend on whether the machine running the tests is
    // online.
    void SetUp() override { setNetworkAliveOverride(kNetworkAliveYes); }
    void TearDown() override { setNetworkAliveOverride(kNetworkAliveSystem); }
};

TEST_P(CheckResponseTable, ThrowsTheFittingKind) {
    const CheckCase& c = GetParam();
    const HttpResponse response = makeResponse(c.status, c.body);
    JsonQtDocument json;
    if (c.thrown == Thrown::Nothing) {
        EXPECT_NO_THROW(checkResponse(response, json));
        return;
    }
    try {
        checkResponse(response, json);
        FAIL() << "nothing thrown";
    } catch (const NimbException& e) {
        EXPECT_EQ(kindOf(e), c.thrown);
        EXPECT_EQ(e.getCode(), c.code);
        EXPECT_EQ(std::string(e.getResult()), c.result);
        // The placeholder saves repeating long bodies in the table; any other text is compared as
        // it stands.
        EXPECT_EQ(std::string(e.what()), c.message == "<body>" ? c.body : c.message);
        EXPECT_EQ(e.isRetryable(), c.retryableOnline);
        // The response finished with libcurl code 0, yet the exception reports -1, since the
        // failure lies in the answer and not in the transfer.
        EXPECT_EQ(e.getCurlCode(), -1);
    }
}

// The text inside the Code element becomes the result, here "NoSuchKey". An XML error that names a
// code is not retryable, while one without a code is, even though both are server errors.
const std::string kXmlWithCode =
    "<?xml version=\"1.0\"?><Error><Code>NoSuchKey</Code><Message>m</Message></Error>";
const std::string kHtmlPage = "<html><body>502 Bad Gateway</body></html>";

// Markup is recognised loosely: "<html> cut off" never closes and "bad request>" merely ends in a
// bracket, yet both count as Html. An unclosed Code element gives an empty result. In JSON errors
// a null result falls through to code, and a number such as 12 becomes "12". With neither member,
// the message is the document written out again without blanks, so { "x" : [1, 2] } turns into
// {"x":[1,2]}.
INSTANTIATE_TEST_SUITE_P(
    Answers, CheckResponseTable,
    ::testing::Values(
        CheckCase{"ObjectOk", 200, "{\"a\":1}", Thrown::Nothing, 0, "", "", false},
        CheckCase{"EmptyOk", 200, "", Thrown::Nothing, 0, "", "", false},
        CheckCase{"NullOk", 200, "null", Thrown::Nothing, 0, "", "", false},
        CheckCase{"QuotedOkCapitals", 200, "\"OK\"", Thrown::Nothing, 0, "", "", false},
        CheckCase{"XmlOk", 200, "<?xml version=\"1.0\"?><a/>", Thrown::Nothing, 0, "", "", false},
        CheckCase{"UnparsableOk", 200, "not json", Thrown::Json, 200, "", "<body>", false},
        CheckCase{"XmlWithCode", 500, kXmlWithCode, Thrown::Xml, 500, "NoSuchKey", "<body>", false},
        CheckCase{"XmlWithoutCode", 503, "<?xml version=\"1.0\"?><Error/>", Thrown::Xml, 503, "", "<body>",
                  true},
        CheckCase{"XmlCodeUnclosed", 500, "<?xml?><Code>abc>", Thrown::Xml, 500, "", "<body>", true},
        CheckCase{"HtmlPage", 502, kHtmlPage, Thrown::Html, 502, "", "<body>", true},
        CheckCase{"HtmlPrefixOnly", 502, "<html> cut off", Thrown::Html, 502, "", "<body>", true},
        CheckCase{"EndsWithMarkup", 400, "bad request>", Thrown::Html, 400, "", "<body>", true},
        CheckCase{"NotFoundPage", 404, "404 page not found", Thrown::Plain, 404, "", "<body>", false},
        CheckCase{"NotFoundJson", 404, "{\"result\":\"NotFound\"}", Thrown::Result, 404, "NotFound", "",
                  false},
        CheckCase{"ResultAndMsg", 403, "{\"result\":\"Denied\",\"msg\":\"no way\"}", Thrown::Result, 403,
                  "Denied", "no way", false},
        CheckCase{"NumericCode", 400, "{\"code\":12,\"msg\":\"text\"}", Thrown::Result, 400, "12", "text",
                  false},
        CheckCase{"NullResultFallsToCode", 400, "{\"result\":null,\"code\":\"E\"}", Thrown::Result, 400, "E",
                  "", false},
        CheckCase{"NeitherMember", 401, "{ \"x\" : [1, 2] }", Thrown::Result, 401, "", "{\"x\":[1,2]}",
                  false},
        CheckCase{"QuotedOkOnError", 500, "\"ok\"", Thrown::Result, 500, "", "", false},
        CheckCase{"EmptyOnError", 500, "", Thrown::Json, 500, "", "", false},
        CheckCase{"NullOnError", 500, "null", Thrown::Json, 500, "", "null", false},
        CheckCase{"NoAnswer", 0, "", Thrown::Json, 0, "", "", false}),
    [](const ::testing::TestParamInfo<CheckCase>& info) { return std::string(info.param.name); });

TEST(CheckResponse, SuccessLeavesTheAnswerInTheDocument) {
    JsonQtDocument json;
    checkResponse(makeResponse(200, "{\"result\":\"ok\",\"n\":5}"), json);
    EXPECT_EQ(getJsonString(json.root(), "result"), "ok");
    EXPECT_EQ(getJsonInt(json.root(), "n"), 5);

    // An empty body on success leaves an empty object rather than null, so callers can look up
    // members without a special case.
    JsonQtDocument empty;
    checkResponse(makeResponse(204, ""), empty);
    EXPECT_TRUE(empty.root().isObject());
    EXPECT_EQ(jsonToString(empty.root()), "{}");

    // A bare quoted "ok" in any case passes as success but carries no data, so the root is null.
    JsonQtDocument quoted;
    checkResponse(makeResponse(200, "\"Ok\""), quoted);
    EXPECT_TRUE(quoted.root().isNull());
}

TEST(CheckResponse, MarkupAnswersAreNotRetriedWhileOffline) {
    // The same 502 page is retryable in the table, where the network counts as up; only the
    // override differs here.
    setNetworkAliveOverride(kNetworkAliveNo);
    JsonQtDocument json;
    try {
        checkResponse(makeResponse(502, kHtmlPage), json);
        FAIL() << "nothing thrown";
    } catch (const NimbHtmlException& e) {
        EXPECT_FALSE(e.isRetryable());
    }
    setNetworkAliveOverride(kNetworkAliveSystem);
}

TEST(CheckResponse, TransportFailureWithAStatusIsNoSuccess) {
    // A body cut off mid-way (libcurl code 18) must not pass as a good answer.
    JsonQtDocument json;
    // The body parses and the status is 200, so libcurl code 18 alone causes the exception.
    EXPECT_THROW(checkResponse(makeResponse(200, "{\"a\":1}", 18), json), NimbResultException);
}

// This check throws for markup on failed answers only: an HTML page with status 200 passes, and so
// do a JSON error and a plain-text 404.
TEST(CheckMarkupAnswer, IgnoresSuccessAndJson) {
    EXPECT_NO_THROW(checkMarkupAnswer(makeResponse(200, kHtmlPage)));
    EXPECT_NO_THROW(checkMarkupAnswer(makeResponse(500, "{\"result\":\"x\"}")));
    EXPECT_NO_THROW(checkMarkupAnswer(makeResponse(404, "404 Page")));
}

}  // namespace
}  // namespace pellora
