/*
 * Pins down what the request builder makes of its inputs: the URL, the JSON body, the operation
 * name and the error after the request is gone. The table tests share buildWith, which makes a
 * builder for a fixed server and key pair, adds a base path, lets the case add its own part and
 * returns the built request. Nothing is sent; the tests read the finished Request, so the server
 * name need not resolve. A builder gives its request away on build, so each case gets a builder of
 * its own.
 */
#include "core/sign/SignReqBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/json/JsonQtDocument.h"
#include "core/sign/AccountReqBuilder.h"
#include "core/sign/SignCommon.h"
#include "core/transport/NimbException.h"
#include "core/transport/Request.h"

namespace pellora {
namespace {

constexpr char kServer[] = "https://svc.pellora.test";
const SignKeyPair kKeyPair("builder-access-id", "builder-secret");

// The path goes in before fill runs, so a case adds just its query or JSON member. The builder
// ends with this call, while the request lives on with the caller.
std::unique_ptr<Request> buildWith(int method, const std::function<void(SignReqBuilder&)>& fill) {
    SignReqBuilder builder(kServer, kKeyPair, method);
    builder.appendPath("/api/items");
    fill(builder);
    return builder.build();
}

TEST(SignReqBuilderTest, PathPiecesJoinWithSingleSlashes) {
    // Slashes at the ends of the pieces are merged or dropped: "/", "api/", "/v3//", 42 and
    // "/files/" give /api/v3/42/files, with none at the end. The null piece adds neither text nor
    // a separator.
    SignReqBuilder builder(std::string(kServer) + "/", kKeyPair, SignReqBuilder::kGet);
    builder.appendPath("api/").appendPath("/v3//").appendPath(42LL).appendPath(
        static_cast<const char*>(nullptr));
    builder.appendPath("/files/");
    EXPECT_EQ(builder.build()->getUrl(), "https://svc.pellora.test/api/v3/42/files");
}

// The C++ type of the value picks the overload and with it the encoding: a const char* goes out as
// given, while a std::string is percent-encoded with lower-case hex digits, the dot included. Null
// pointers and empty strings leave out the whole pair, so not even "n=" appears.
TEST(SignReqBuilderTest, QueryValuesByType) {
    // The pointer case captures this by reference, so it has to outlive the loop that runs the
    // table.
    const long long number = 42;
    const struct {
        const char* what;
        std::function<void(SignReqBuilder&)> add;
        const char* query;
    } cases[] = {
        {"long", [](SignReqBuilder& b) { b.addQuery("n", 7L); }, "?n=7"},
        {"int", [](SignReqBuilder& b) { b.addQuery("n", -3); }, "?n=-3"},
        {"bool true", [](SignReqBuilder& b) { b.addQuery("n", true); }, "?n=true"},
        {"bool false", [](SignReqBuilder& b) { b.addQuery("n", false); }, "?n=false"},
        {"long long", [](SignReqBuilder& b) { b.addQuery("n", 1099511627776LL); }, "?n=1099511627776"},
        {"pointer", [&number](SignReqBuilder& b) { b.addQuery("n", &number); }, "?n=42"},
        {"null pointer", [](SignReqBuilder& b) { b.addQuery("n", static_cast<const long long*>(nullptr)); },
         ""},
        {"raw text", [](SignReqBuilder& b) { b.addQuery("n", "a b&c"); }, "?n=a b&c"},
        {"null text", [](SignReqBuilder& b) { b.addQuery("n", static_cast<const char*>(nullptr)); }, ""},
        {"string", [](SignReqBuilder& b) { b.addQuery("n", std::string("a b&c")); }, "?n=a%20b%26c"},
        {"string utf-8", [](SignReqBuilder& b) { b.addQuery("n", std::string("\xE6\x96\x87.txt")); },
         "?n=%e6%96%87%2etxt"},
        {"empty string", [](SignReqBuilder& b) { b.addQuery("n", std::string()); }, ""},
        // The name is never encoded.
        {"name", [](SignReqBuilder& b) { b.addQuery("a b", 1); }, "?a b=1"},
        {"pairs",
         [](SignReqBuilder& b) { b.addQuery("a", 1).addQuery("b", std::string()).addQuery("c", "x"); },
         "?a=1&c=x"},
    };
    for (const auto& c : cases) {
        // The expected query includes its question mark, so an empty one also shows that no stray
        // "?" is left behind.
        EXPECT_EQ(buildWith(SignReqBuilder::kGet, c.add)->getUrl(),
                  std::string(kServer) + "/api/items" + c.query)
            << c.what;
    }
}

// Null and empty texts add no member, while an empty vector still gives []. addJsonObjectArray
// differs: an empty list adds no member there. If nothing was added, the body is empty and not {}.
TEST(SignReqBuilderTest, JsonMembersByType) {
    JsonQtDocument nested;
    ASSERT_TRUE(nested.parse(std::string("{\"a\":[1,2]}")));
    // This refers into nested, and the value case captures it by reference, so the document has to
    // stay alive until the loop is done.
    const JsonQtValue& nestedRoot = nested.root();
    const struct {
        const char* what;
        std::function<void(SignReqBuilder&)> add;
        const char* body;
    } cases[] = {
        {"bool", [](SignReqBuilder& b) { b.addJson("n", true); }, "{\"n\":true}"},
        {"text", [](SignReqBuilder& b) { b.addJson("n", "t"); }, "{\"n\":\"t\"}"},
        {"null text", [](SignReqBuilder& b) { b.addJson("n", static_cast<const char*>(nullptr)); }, ""},
        {"int", [](SignReqBuilder& b) { b.addJson("n", 5); }, "{\"n\":5}"},
        {"long long", [](SignReqBuilder& b) { b.addJson("n", 1099511627776LL); }, "{\"n\":1099511627776}"},
        {"value", [&nestedRoot](SignReqBuilder& b) { b.addJson("n", nestedRoot); }, "{\"n\":{\"a\":[1,2]}}"},
        {"string", [](SignReqBuilder& b) { b.addJson("n", std::string("s\"1")); }, "{\"n\":\"s\\\"1\"}"},
        {"empty string", [](SignReqBuilder& b) { b.addJson("n", std::string()); }, ""},
        {"replaced", [](SignReqBuilder& b) { b.addJson("n", 1).addJson("n", "x"); }, "{\"n\":\"x\"}"},
        {"numbers",
         [](SignReqBuilder& b) {
             b.addJsonArray("n", std::vector<long long>{1, -2});
         },
         "{\"n\":[1,-2]}"},
        {"no numbers", [](SignReqBuilder& b) { b.addJsonArray("n", std::vector<long long>{}); },
         "{\"n\":[]}"},
        {"texts",
         [](SignReqBuilder& b) {
             b.addJsonArray("n", std::vector<std::string>{"a", ""});
         },
         "{\"n\":[\"a\",\"\"]}"},
        {"no texts", [](SignReqBuilder& b) { b.addJsonArray("n", std::vector<std::string>{}); },
         "{\"n\":[]}"},
        {"int64 texts",
         [](SignReqBuilder& b) {
             // A text that is no number becomes 0 instead of being left out, so the other entries
             // keep their positions. 9007199254740993 is 2^53 + 1, which a double cannot hold, so
             // a detour through one would change the last digit.
             b.addJsonInt64Array("n", {"12", "x", "-3", "9007199254740993"});
         },
         "{\"n\":[12,0,-3,9007199254740993]}"},
        {"int64 kept", [](SignReqBuilder& b) { b.addJsonInt64Array("n", {"1"}, false); }, "{\"n\":[1]}"},
        {"int64 skipped", [](SignReqBuilder& b) { b.addJsonInt64Array("n", {"1"}, true); }, ""},
        {"objects",
         [](SignReqBuilder& b) {
             // Each text gets an object of its own under the given key, and the order is kept: b
             // stays before a.
             b.addJsonObjectArray("n", "id", {"b", "a"});
         },
         "{\"n\":[{\"id\":\"b\"},{\"id\":\"a\"}]}"},
        {"no objects", [](SignReqBuilder& b) { b.addJsonObjectArray("n", "id", {}); }, ""},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Request> request = buildWith(SignReqBuilder::kPost, c.add);
        EXPECT_EQ(request->getTransfer().getBodyData(), c.body) << c.what;
        // The size counts bytes without a terminator: 7 for {"n":5}, 0 when no member was added.
        EXPECT_EQ(request->getTransfer().getBodySize(), static_cast<int>(std::string(c.body).size()))
            << c.what;
    }
}

// The same member is added for each code, so the body column shows which operations carry one. GET
// and the unlisted code 7 drop it without an error.
TEST(SignReqBuilderTest, MethodCodesSelectTheRequestOperation) {
    const struct {
        int code;
        const char* method;
        const char* body;
    } cases[] = {
        {SignReqBuilder::kGet, "GET", ""},
        {SignReqBuilder::kPut, "PUT", "{\"k\":1}"},
        {SignReqBuilder::kPost, "POST", "{\"k\":1}"},
        {SignReqBuilder::kDelete, "DEL", "{\"k\":1}"},
        {7, "UNKNOWN", ""},
    };
    for (const auto& c : cases) {
        std::unique_ptr<Request> request = buildWith(c.code, [](SignReqBuilder& b) { b.addJson("k", 1); });
        // This name is the request's own label and not the verb on the wire: kDelete reads DEL
        // here, while SignedRequestTest has the service answer it on a DELETE route.
        EXPECT_EQ(request->getMethodName(), c.method) << c.code;
        EXPECT_EQ(request->getTransfer().getBodyData(), c.body) << c.code;
        EXPECT_EQ(request->getInfo().tag, "SignReqBuilder::SignReqBuilder");
    }
}

TEST(SignReqBuilderTest, TheRequestIsHandedOverOnce) {
    AccountReqBuilder builder(kServer, kKeyPair, SignReqBuilder::kGet);
    EXPECT_EQ(builder.getKeyPair().getSecretKey(), "builder-secret");
    std::unique_ptr<Request> request = builder.build();
    ASSERT_NE(request, nullptr);
    // The builder has nothing left to hand over or change, so both a second build() and a late
    // addHeader() throw.
    EXPECT_THROW(builder.build(), NimbException);
    EXPECT_THROW(builder.addHeader("X-Late", "1"), NimbException);
}

TEST(SignReqBuilderTest, EmptyRequestBodyIsJsonWithoutData) {
    // A body without data still names its content type; the size of 0 is what tells that it is
    // empty.
    EXPECT_EQ(emptyRequestBody.getContentType(), "application/json; charset=utf-8");
    EXPECT_EQ(emptyRequestBody.getSize(), 0);
}

}  // namespace
}  // namespace pellora
