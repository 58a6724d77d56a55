/*
 * Builds requests, sends them over HTTPS to a local service and compares what arrived with what
 * the builder was told. The service works out the signature on its own and leaves its verdict in
 * checkFailure, empty for a good one, so the tests see both the wire format and whether the other
 * side accepts it. Most tests go through send(); where the answer itself matters, the request is
 * performed directly and the response goes to checkResponse. App and device headers come from the
 * host's context, which a test puts in place with ContextScope before it builds.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/json/JsonGetters.h"
#include "core/json/JsonQtDocument.h"
#include "core/sign/AccountReqBuilder.h"
#include "core/sign/SignCommon.h"
#include "core/sign/SignReqBuilder.h"
#include "core/transport/NimbException.h"
#include "core/transport/Request.h"
#include "core/transport/ResponseCheck.h"
#include "support/CannedAnswers.h"
#include "support/FakeNimbContext.h"
#include "support/SignatureCheck.h"
#include "support/StandInService.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

using test::RecordedRequest;
using test::SignatureCheck;
using test::StandInAnswer;
using test::StandInFault;
using test::StandInService;

// Both pairs are registered with the service, so a test can sign with either one and be accepted.
const SignKeyPair kAppPair("app-access-id-0123456789", "app-secret-key");
const SignKeyPair kSessionPair("session-access-id-42", "session-secret");

// Headers libcurl adds on its own; everything else on the wire comes from the builder. libcurl
// also writes the Host line first, whatever the place of a custom one, with the custom value.
bool isLibcurlHeader(const std::string& name) {
    for (const char* own : {"Accept", "Content-Length", "Expect", "Host"}) {
        if (name == own) {
            return true;
        }
    }
    return false;
}

// Values of the header spelt exactly so: "cookie" and "Cookie" are two different headers here.
std::vector<std::string> valuesSpeltAs(const RecordedRequest& request, const std::string& name) {
    std::vector<std::string> values;
    for (const auto& header : request.headers) {
        if (header.first == name) {
            values.push_back(header.second);
        }
    }
    return values;
}

// Keeps the order of the wire and keeps duplicates, so a test can see that a header was sent twice
// and where each copy stood.
std::vector<std::string> builderHeaderNames(const RecordedRequest& request) {
    std::vector<std::string> names;
    for (const auto& header : request.headers) {
        if (!isLibcurlHeader(header.first)) {
            names.push_back(header.first);
        }
    }
    return names;
}

// Requests built by the builders, sent over HTTPS and checked by the stand-in's own signature check.
class SignedRequestTest : public ::testing::Test {
protected:
    // The members are complete before this body runs, so the service is there to take keys and
    // routes. The signed path answers four methods alike, which lets a test change the method and
    // keep the rest. /api/notice takes unsigned requests.
    SignedRequestTest() {
        service_.addKeyPair(kAppPair.getAccessId(), kAppPair.getSecretKey());
        service_.addKeyPair(kSessionPair.getAccessId(), kSessionPair.getSecretKey());
        for (const char* method : {"GET", "POST", "PUT", "DELETE"}) {
            service_.route(method, "/api/v3/items",
                           [](const RecordedRequest&) { return StandInAnswer::json("{\"result\":\"ok\"}"); });
        }
        service_.route(
            "GET", "/api/notice",
            [](const RecordedRequest&) { return StandInAnswer::json("{\"notices\":[]}"); },
            StandInService::Auth::Unsigned);
    }

    // Performs the request and returns what the service received.
    RecordedRequest send(std::unique_ptr<Request> request, int expectedStatus = 200) {
        // Read before the request, so that the comparison below notices a repeated request or one
        // that did not arrive. Without it, lastRequest() could return the record of an earlier
        // call.
        const size_t before = service_.requestCount();
        HttpResponse response = request->perform();
        EXPECT_EQ(response.getStatus(), expectedStatus) << response.getBody();
        EXPECT_EQ(service_.requestCount(), before + 1);
        return service_.lastRequest();
    }

    // Points the client at the test CA, which it needs in order to trust the service's
    // certificate. As it is declared before service_, it is built first and destroyed last.
    test::TestDeployment deployment_{{{"tls/ca_bundle", test::TestCa::instance().caFile()}}};
    StandInService service_;
};

TEST_F(SignedRequestTest, HeadersGoOutInTheirFixedOrder) {
    // The app, device and User-Agent values expected below come from this context; under the
    // default one they are empty and most of these headers are missing.
    test::ContextScope scope(test::FakeNimbContext::complete());
    SignReqBuilder builder(service_.url(), kSessionPair, SignReqBuilder::kGet);
    builder.appendPath("/api/v3/items").addQuery("limit", 20);
    // Cookies are sorted by name, and the first value given for a name stays: b=2, a=1, b=3 become
    // "a=1;b=2;".
    builder.addHeader("X-Extra", "1").addCookie("b", "2").addCookie("a", "1").addCookie("b", "3");
    const RecordedRequest recorded = send(builder.build());

    EXPECT_EQ(recorded.checkFailure, "");
    // Added headers and cookies stand before the signing headers, the context's headers after
    // them. The lower-case cookie holds what addCookie was given, the capitalised one the
    // context's own cookie.
    EXPECT_EQ(builderHeaderNames(recorded),
              (std::vector<std::string>{"Accept-Encoding", "X-Extra",       "cookie",
                                        "Content-Type",    "Content-MD5",   "Date",
                                        "Authorization",   "X-Sdk-Ver",     "X-App-Name",
                                        "X-App-Version",   "X-App-Channel", "X-Client-Ver",
                                        "Device-Id",       "Device-Name",   "Device-Type",
                                        "Accept-Language", "X-Platform",    "X-Platform-Language",
                                        "User-Agent",      "Cookie"}));
    // Content-MD5, Date and Authorization are not in this table; the empty checkFailure above
    // vouches for them.
    const test::HeaderList expectedValues = {
        {"Accept-Encoding", "gzip"},
        {"X-Extra", "1"},
        {"cookie", "a=1;b=2;"},
        {"Content-Type", "application/json; charset=utf-8"},
        {"X-Sdk-Ver", "PC-11.2.0"},
        {"X-App-Name", "writer"},
        {"X-App-Version", "11.2.0"},
        {"X-App-Channel", "beta"},
        {"X-Client-Ver", "3.1"},
        {"Device-Id", "device-0042"},
        {"Device-Name", "desk"},
        {"Device-Type", "pc"},
        {"Accept-Language", "zh-CN"},
        {"X-Platform", "linux-x64"},
        {"X-Platform-Language", "zh-CN"},
        {"User-Agent", "dovi/11.2.0 (linux-x64;U;zh-CN) Version/11.2.0 App/pc-suite"},
        {"Cookie", "jovua=ua-cookie"},
    };
    for (const auto& [name, value] : expectedValues) {
        // Comparing with a list of one value also fails if the header was sent twice.
        EXPECT_EQ(valuesSpeltAs(recorded, name), std::vector<std::string>{value}) << name;
    }
    EXPECT_TRUE(SignKeyPair::maybeJovSigned(recorded.header("Authorization")));
    // The service's name from the builder's host header, not libcurl's host and port.
    EXPECT_EQ(recorded.headerValues("Host"), std::vector<std::string>{"127.0.0.1"});
}

TEST_F(SignedRequestTest, GetSignsItsPathAndQuery) {
    SignReqBuilder builder(service_.url(), kAppPair, SignReqBuilder::kGet);
    // The std::string is percent-encoded, while the const char* is taken as already encoded: its
    // %2F stays as it is and does not become %252F.
    builder.appendPath("/api/v3/items").addQuery("name", std::string("a b&c")).addQuery("raw", "a%2Fb,c");
    const RecordedRequest recorded = send(builder.build());

    EXPECT_EQ(recorded.checkFailure, "");
    EXPECT_EQ(recorded.target, "/api/v3/items?name=a%20b%26c&raw=a%2Fb,c");
    EXPECT_EQ(recorded.body, "");
    EXPECT_EQ(recorded.header("Content-Type"), "application/json; charset=utf-8");
    // Without a body the digest covers the target just as it stands on the wire, query included. A
    // change to the encoding after the digest was made would break the match.
    EXPECT_EQ(recorded.header("Content-MD5"), SignatureCheck::md5Hex(recorded.target));
}

TEST_F(SignedRequestTest, BodiesAreSignedAsCompactJson) {
    // DELETE is in this list because it carries a JSON body too, and then the body is signed and
    // not the path.
    for (int method : {SignReqBuilder::kPost, SignReqBuilder::kPut, SignReqBuilder::kDelete}) {
        SignReqBuilder builder(service_.url(), kSessionPair, method);
        builder.appendPath("/api/v3/items").addJson("name", std::string("report.txt")).addJson("size", 42LL);
        builder.addJsonArray("ids", std::vector<long long>{7, 8});
        const RecordedRequest recorded = send(builder.build());

        EXPECT_EQ(recorded.checkFailure, "") << method;
        // Members come out sorted by name and not in the order they were added: name, size, ids
        // turn into ids, name, size. The digest is made over these exact bytes, without any
        // spacing.
        EXPECT_EQ(recorded.body, "{\"ids\":[7,8],\"name\":\"report.txt\",\"size\":42}") << method;
        EXPECT_EQ(recorded.header("Content-MD5"), SignatureCheck::md5Hex(recorded.body)) << method;
    }
}

// The smallest body is still the body that is signed, not the path.
TEST_F(SignedRequestTest, AOneByteBodyIsSignedAsTheBody) {
    for (int method : {SignReqBuilder::kPost, SignReqBuilder::kPut}) {
        SignReqBuilder builder(service_.url(), kSessionPair, method);
        builder.appendPath("/api/v3/items");
        // A body passed to build() goes out as it is, with its own content type and no JSON around
        // it.
        const RecordedRequest recorded = send(
            builder.build(RequestBody("application/octet-stream", std::string("x"), RequestBody::kBytes)));
        EXPECT_EQ(recorded.checkFailure, "") << method;
        EXPECT_EQ(recorded.body, "x") << method;
        EXPECT_EQ(recorded.header("Content-MD5"), SignatureCheck::md5Hex("x")) << method;
    }
}

// Texts of the host's context go into header lines: a line break in them cannot add a header.
TEST_F(SignedRequestTest, LineBreaksInTheHostsTextsNeverReachTheWire) {
    auto context = test::FakeNimbContext::complete();
    // The CR and LF are taken out and the rest of the text stays, so the name arrives as the
    // single value "deskX-Injected: 1".
    context->deviceName = "desk\r\nX-Injected: 1";
    context->appVersion = "11.2.0\n";
    context->userAgentCookie = "ua\r\nX-Injected-Too: 2";
    test::ContextScope scope(context);
    AccountReqBuilder builder(service_.url(), kAppPair, SignReqBuilder::kGet);
    builder.appendPath("/api/v3/items");
    const RecordedRequest recorded = send(builder.build());

    EXPECT_EQ(recorded.checkFailure, "");
    EXPECT_EQ(recorded.header("Device-Name"), "deskX-Injected: 1");
    EXPECT_EQ(recorded.headerValues("X-App-Version"), (std::vector<std::string>{"11.2.0", "11.2.0"}));
    // This header is made from the same app version, so the line break has to be gone here as
    // well.
    EXPECT_EQ(recorded.header("X-Sdk-Ver"), "PC-11.2.0");
    EXPECT_EQ(recorded.header("Cookie"), "jovua=uaX-Injected-Too: 2");
    EXPECT_FALSE(recorded.hasHeader("X-Injected"));
    EXPECT_FALSE(recorded.hasHeader("X-Injected-Too"));
}

TEST_F(SignedRequestTest, AccountRequestsNameTheAppVersionTwice) {
    test::ContextScope scope(test::FakeNimbContext::complete());
    AccountReqBuilder builder(service_.url(), kAppPair, SignReqBuilder::kPost);
    builder.appendPath("/api/v3/items").addJson("account", "someone");
    const RecordedRequest recorded = send(builder.build());

    EXPECT_EQ(recorded.checkFailure, "");
    const std::vector<std::string> names = builderHeaderNames(recorded);
    // Guards the iterator arithmetic below, since begin() + 4 is undefined on a shorter list;
    // ASSERT ends the test where EXPECT would go on.
    ASSERT_GE(names.size(), 4u);
    // One X-App-Version stands where added headers go, before the signing headers, as X-Extra does
    // in the first test. The other comes with the context's headers.
    EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 4),
              (std::vector<std::string>{"Accept-Encoding", "X-App-Version", "Content-Type", "Content-MD5"}));
    EXPECT_EQ(recorded.headerValues("X-App-Version"), (std::vector<std::string>{"11.2.0", "11.2.0"}));
}

TEST_F(SignedRequestTest, TheDefaultContextSendsOnlyTheFixedHeaders) {
    // No ContextScope is set here, so the app and device texts are empty.
    AccountReqBuilder builder(service_.url(), kAppPair, SignReqBuilder::kGet);
    builder.appendPath("/api/v3/items");
    const RecordedRequest recorded = send(builder.build());

    EXPECT_EQ(recorded.checkFailure, "");
    // Empty values (cookie, X-App-Version, the device headers) never reach the wire.
    EXPECT_EQ(builderHeaderNames(recorded),
              (std::vector<std::string>{"Accept-Encoding", "Content-Type", "Content-MD5", "Date",
                                        "Authorization", "User-Agent"}));
    // The fixed parts of this header remain when the fields between them are empty, so its value
    // is not empty and it still goes out.
    EXPECT_EQ(recorded.header("User-Agent"), "dovi/ (;U;) Version/ App/");
}

TEST_F(SignedRequestTest, AServerWithoutDottedHostNameStillGetsAHostLine) {
    const std::string server = "https://localhost:" + std::to_string(service_.port());
    SignReqBuilder builder(server, kAppPair, SignReqBuilder::kGet);
    builder.appendPath("/api/v3/items");
    const RecordedRequest recorded = send(builder.build());
    EXPECT_EQ(recorded.checkFailure, "");
    EXPECT_EQ(recorded.headerValues("Host"),
              std::vector<std::string>{"localhost:" + std::to_string(service_.port())});
}

TEST_F(SignedRequestTest, NoAuthorizationWithoutACompleteKeyPair) {
    // An id without a secret counts as incomplete, just like no pair at all: no Authorization line
    // is sent instead of one that cannot match.
    for (const SignKeyPair& pair : {emptySignKeyPair, SignKeyPair("session-access-id-42", "")}) {
        SignReqBuilder unsigned_(service_.url(), pair, SignReqBuilder::kGet);
        unsigned_.appendPath("/api/notice");
        const RecordedRequest recorded = send(unsigned_.build());
        EXPECT_FALSE(recorded.hasHeader("Authorization"));
        // The digest needs no key, so it is sent even when the request is not signed.
        EXPECT_EQ(recorded.header("Content-MD5"), SignatureCheck::md5Hex("/api/notice"));

        // A signed route refuses such a request.
        SignReqBuilder refused(service_.url(), pair, SignReqBuilder::kGet);
        refused.appendPath("/api/v3/items");
        EXPECT_EQ(send(refused.build(), 401).checkFailure, "SignatureMismatch");
    }
}

TEST_F(SignedRequestTest, TheServiceTellsAWrongSecretFromTheRightOne) {
    // The id is one the service knows, so it is the secret alone that makes the signature fail.
    // The result has the same name as for an unsigned request.
    SignReqBuilder builder(service_.url(), SignKeyPair(kSessionPair.getAccessId(), "not-the-secret"),
                           SignReqBuilder::kPost);
    builder.appendPath("/api/v3/items").addJson("k", 1);
    EXPECT_EQ(send(builder.build(), 401).checkFailure, "SignatureMismatch");
}

// Every error shape a service, gateway or proxy answers with, through the kit's answer check.
TEST_F(SignedRequestTest, ErrorAnswersBecomeTheMatchingException) {
    const struct {
        const char* what;
        StandInAnswer answer;
        // A type_info cannot be copied, so the table holds a reference; the object it names lives
        // until the program ends.
        const std::type_info& type;
        int code;
        std::string result;
        std::string message;  // "*": the whole body
    } cases[] = {
        {"xml with code", test::canned::xmlError(500, "InternalError"), typeid(NimbXmlException), 500,
         "InternalError", "*"},
        {"xml without code", test::canned::xmlWithoutCode(500), typeid(NimbXmlException), 500, "", "*"},
        {"html page", test::canned::htmlPage(502), typeid(NimbHtmlException), 502, "", "*"},
        {"404 page", test::canned::notFoundPage(), typeid(NimbException), 404, "", "*"},
        {"result", test::canned::resultError(403, "NoPermission", "denied"), typeid(NimbResultException), 403,
         "NoPermission", "denied"},
        {"code", test::canned::codeError(400, 12, "bad input"), typeid(NimbResultException), 400, "12",
         "bad input"},
        {"bare object", test::canned::bareObject(401, "{\"error\":\"x\"}"), typeid(NimbResultException), 401,
         "", "{\"error\":\"x\"}"},
        {"unparsable 200", test::canned::unparsable(200), typeid(NimbJsonException), 200, "", "*"},
    };
    for (const auto& c : cases) {
        // The queued answer takes the place of the route's answer for one request, so each case
        // can send the same correctly signed GET.
        service_.queueFault(StandInFault::answerWith(c.answer));
        SignReqBuilder builder(service_.url(), kSessionPair, SignReqBuilder::kGet);
        builder.appendPath("/api/v3/items");
        // The request is a temporary that is gone after this statement, so the response has to
        // stand on its own from here on.
        HttpResponse response = builder.build()->perform();
        JsonQtDocument json;
        try {
            checkResponse(response, json);
            // Reached when checkResponse did not throw; without this line an error taken for a
            // success would pass unnoticed.
            ADD_FAILURE() << c.what << ": accepted";
        } catch (const NimbException& e) {
            // Catching by reference keeps the thrown object's real class, and typeid compares
            // exactly that. In the 404 case a NimbHtmlException would fail, although it is a
            // NimbException as well.
            EXPECT_EQ(typeid(e), c.type) << c.what << ": " << typeid(e).name();
            EXPECT_EQ(e.getCode(), c.code) << c.what;
            EXPECT_EQ(std::string(e.getResult()), c.result) << c.what;
            // The "*" stands for the whole body, which spares the table a copy of each page. The
            // bare object's message is its whole body too, written out in full.
            EXPECT_EQ(std::string(e.what()), c.message == "*" ? c.answer.body : c.message) << c.what;
        }
    }

    // The service's own refusal of a bad signature takes the same way.
    SignReqBuilder unsignedBuilder(service_.url(), emptySignKeyPair, SignReqBuilder::kGet);
    unsignedBuilder.appendPath("/api/v3/items");
    HttpResponse refused = unsignedBuilder.build()->perform();
    JsonQtDocument json;
    try {
        checkResponse(refused, json);
        ADD_FAILURE() << "unsigned request accepted";
    } catch (const NimbResultException& e) {
        // An exception outside this class is not caught here, so it leaves the test and fails it.
        EXPECT_EQ(e.getCode(), 401);
        EXPECT_EQ(std::string(e.getResult()), "SignatureMismatch");
    }

    // And a success hands over the answer.
    SignReqBuilder signedBuilder(service_.url(), kSessionPair, SignReqBuilder::kGet);
    signedBuilder.appendPath("/api/v3/items");
    HttpResponse accepted = signedBuilder.build()->perform();
    // json was last used for the refused answer; reading "ok" below shows that it now holds the
    // new one.
    checkResponse(accepted, json);
    EXPECT_EQ(getJsonAsString(json.root(), "result"), "ok");
}

}  // namespace
}  // namespace pellora
