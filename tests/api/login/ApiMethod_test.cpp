// How API methods turn caller texts into requests, checked on requests that are built but never
// sent.
#include "api/ApiMethod.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/AccountLoginApi.h"
#include "api/DoviBaseApi.h"
#include "api/NimbNoticeApi.h"
#include "core/config/NimbConfig.h"
#include "core/transport/NimbException.h"
#include "pellora/FileInfo.h"
#include "pellora/Session.h"
#include "support/RecordingApi.h"
#include "support/StandInCipher.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

using test::RecordingApi;
using Mode = test::RecordingApi<DoviBaseApi>::Mode;

// These must match the servers that TestDeployment configures, because the tests compare whole
// URLs and not just paths.
constexpr char kDoviServer[] = "https://dovi.pellora.test";
constexpr char kAccountServer[] = "https://account.pellora.test";

// A document client whose calls a test writes itself.
class TestDoviApi : public RecordingApi<DoviBaseApi> {
public:
    // In hold mode a request is recorded and left unanswered, so a test can look at it and then
    // feed an answer to its listener by hand.
    TestDoviApi() : RecordingApi<DoviBaseApi>(Mode::kHold) {}
    using DoviBaseApi::call;
};

// The tests use this mainly as something to own: the use count of the shared pointer shows whether
// a refused call has kept a reference to its callback.
class NullCallback : public INimbCallbackVoid {
public:
    bool isCanceled() override { return false; }
    void onSuccessed() override { ++successes; }
    void onFailed(int, const std::string&, const std::string&) override { ++failures; }
    int successes = 0;
    int failures = 0;
};

// The deployment is declared before the client, so it is set up before the client is constructed
// and torn down after the client is gone.
class ApiMethodTest : public ::testing::Test {
protected:
    // The URL of the request a call built, or "" when it posted none.
    std::string urlOf(const std::function<void(ApiMethod&)>& fill, int method = SignReqBuilder::kGet) {
        // The number of posts is compared before and after, since lastPost() alone would return
        // the URL of an earlier request when this call posted nothing.
        const size_t before = api_.posts().size();
        ApiMethod call = api_.call(nullptr, method);
        call.path("/api/items");
        fill(call);
        // An exception from the fill or from the submit passes straight through to the test, which
        // is how the refusals below are observed.
        call.submitVoid(callback_);
        return api_.posts().size() > before ? api_.lastPost().url : std::string();
    }

    test::TestDeployment deployment_;
    TestDoviApi api_;
    std::shared_ptr<NullCallback> callback_ = std::make_shared<NullCallback>();
};

// Letters, digits, -, _ and = stay as they are, and the other bytes in these cases become % with
// two lowercase hex digits. Text outside ASCII is encoded byte by byte, so one three-byte
// character gives %e6%96%87.
TEST_F(ApiMethodTest, IdsBecomeOneEncodedPathSegment) {
    const struct {
        std::string id;
        const char* path;
    } cases[] = {
        {"Ab9-_=", "/api/items/Ab9-_="},
        {"a/b", "/api/items/a%2fb"},
        {"x?y=1#z", "/api/items/x%3fy=1%23z"},
        {"a b%", "/api/items/a%20b%25"},
        {"\xe6\x96\x87", "/api/items/%e6%96%87"},
        // Path parameters, sub-delimiters and dots stay inside the segment too.
        {"41;x", "/api/items/41%3bx"},
        {"a,b:c@d", "/api/items/a%2cb%3ac%40d"},
        {"!$'()*~", "/api/items/%21%24%27%28%29%2a%7e"},
        {"...", "/api/items/%2e%2e%2e"},
        {"a.b", "/api/items/a%2eb"},
    };
    // A fixed piece of path follows the id, so an unencoded ?, # or / in the id would visibly cut
    // off or displace "/history".
    for (const auto& c : cases) {
        EXPECT_EQ(urlOf([&](ApiMethod& call) { call.segment(c.id).path("/history"); }),
                  std::string(kDoviServer) + c.path + "/history")
            << c.id;
    }
    // The overload for numbers writes the sign and digits without any encoding.
    EXPECT_EQ(urlOf([](ApiMethod& call) { call.segment(-42LL); }),
              std::string(kDoviServer) + "/api/items/-42");
}

// Normalisation decodes %2e before it removes dot segments: "." and ".." would step through the
// path whatever the request.
TEST_F(ApiMethodTest, DotSegmentsAreRefusedAsIds) {
    // The dot segment is tried at the end of the path, in front of a further piece, and as either
    // half of a pair. Three dots are an ordinary id and pass, as the encoding cases show.
    const std::function<void(ApiMethod&)> dots[] = {
        [](ApiMethod& call) { call.segment(".."); },
        [](ApiMethod& call) { call.segment("."); },
        [](ApiMethod& call) { call.segment(std::string("..")).path("/history"); },
        [](ApiMethod& call) { call.segmentPair("..", "12"); },
        [](ApiMethod& call) { call.segmentPair("doc", "."); },
    };
    // Reads are included here, unlike in the test of empty ids for writes, because a dot segment
    // leads to another path whichever method is used.
    for (int method :
         {SignReqBuilder::kGet, SignReqBuilder::kPut, SignReqBuilder::kPost, SignReqBuilder::kDelete}) {
        for (const auto& fill : dots) {
            EXPECT_THROW(urlOf(fill, method), NimbException) << "method " << method;
        }
    }
    // The refusal has to come before the request is posted, not merely be reported afterwards.
    EXPECT_TRUE(api_.posts().empty());
}

// Null and empty are different things, and the type decides. A null pointer is left out, an empty
// text behind a pointer is sent as "q=", and an empty std::string is left out unless
// queryEvenEmpty is used. An = inside a value stays literal, while & becomes %26, so "a b&c=d" is
// sent as a%20b%26c=d.
TEST_F(ApiMethodTest, QueryValuesAreEncodedWhateverTheirType) {
    // The variable gives the null its type, so the overload for text pointers is chosen; a bare
    // nullptr would not say which pointer is meant.
    const char* const nullText = nullptr;
    // Passed by address below, this covers the overload for optional numbers, which sends the
    // number pointed at.
    const long long number = 7;
    const struct {
        const char* what;
        std::function<void(ApiMethod&)> add;
        const char* query;
    } cases[] = {
        {"text pointer", [](ApiMethod& call) { call.query("q", "a b&c=d"); }, "?q=a%20b%26c=d"},
        {"std::string", [](ApiMethod& call) { call.query("q", std::string("a b&c=d")); }, "?q=a%20b%26c=d"},
        {"plain text unchanged", [](ApiMethod& call) { call.query("q", "Ab9-_="); }, "?q=Ab9-_="},
        {"null pointer left out", [&](ApiMethod& call) { call.query("q", nullText).query("n", 1); }, "?n=1"},
        {"empty text pointer kept", [](ApiMethod& call) { call.query("q", ""); }, "?q="},
        {"empty std::string left out", [](ApiMethod& call) { call.query("q", std::string()).query("n", 1); },
         "?n=1"},
        {"empty std::string kept where the member is always sent",
         [](ApiMethod& call) { call.queryEvenEmpty("q", std::string()).query("n", 1); }, "?q=&n=1"},
        {"a member always sent is encoded too", [](ApiMethod& call) { call.queryEvenEmpty("q", "a b&c=d"); },
         "?q=a%20b%26c=d"},
        {"separators some servers split at", [](ApiMethod& call) { call.query("q", std::string("1;x=2,3")); },
         "?q=1%3bx=2%2c3"},
        {"every other byte but the unreserved ones",
         [](ApiMethod& call) { call.query("q", "a.b~c!d*e'f(g)h:i@j$k+l/m?n#o"); },
         "?q=a%2eb%7ec%21d%2ae%27f%28g%29h%3ai%40j%24k%2bl%2fm%3fn%23o"},
        {"an item id too", [](ApiMethod& call) { call.queryItemId("q", "d;1"); }, "?q=d%3b1"},
        {"numbers and flags in order",
         [&](ApiMethod& call) { call.query("a", -3LL).query("b", &number).query("c", 4L).query("d", true); },
         "?a=-3&b=7&c=4&d=true"},
    };
    // The separator is part of what is compared: the first parameter that is really sent gets the
    // ?, even when one before it was left out, as in "?n=1".
    for (const auto& c : cases) {
        EXPECT_EQ(urlOf(c.add), std::string(kDoviServer) + "/api/items" + c.query) << c.what;
    }
}

// With the id missing, a write would be aimed at the whole collection, for example a DELETE of
// /api/items.
TEST_F(ApiMethodTest, WritesToAnEmptyIdAreRefusedBeforeAnythingIsBuilt) {
    const std::function<void(ApiMethod&)> emptyIds[] = {
        [](ApiMethod& call) { call.segment(std::string()); },
        [](ApiMethod& call) { call.segment(static_cast<const char*>(nullptr)); },
        [](ApiMethod& call) { call.segment(""); },
        [](ApiMethod& call) { call.encipheredSession(std::string()); },
    };
    // GET is missing from this list on purpose, because a read may end in an empty id, as the last
    // check of this test shows.
    for (int method : {SignReqBuilder::kPut, SignReqBuilder::kPost, SignReqBuilder::kDelete}) {
        for (const auto& fill : emptyIds) {
            EXPECT_THROW(urlOf(fill, method), NimbException) << "method " << method;
        }
    }
    EXPECT_TRUE(api_.posts().empty());
    // The one remaining owner is the fixture, so a refused call has left no listener behind that
    // could report a result later.
    EXPECT_EQ(callback_.use_count(), 1) << "no adapter keeps the callback";
    // A read of an empty id that ends the path reads the collection, as it always did.
    EXPECT_EQ(urlOf([](ApiMethod& call) { call.segment(std::string()).query("n", 1); }),
              std::string(kDoviServer) + "/api/items?n=1");
}

// A read whose path goes on after an empty id would take the next piece for the id
// (/api/items/history), and an empty id after another one would read that item's list as one item.
TEST_F(ApiMethodTest, ReadsOfAnEmptyIdThatIsNotTheCollectionAreRefused) {
    // Whether an empty id is acceptable depends on what surrounds it. Here it is followed by
    // another piece, comes after an earlier id, or forms half of a pair. An empty id right after
    // the fixed path, with nothing but a query behind it, is still accepted.
    const std::function<void(ApiMethod&)> reads[] = {
        [](ApiMethod& call) { call.segment(std::string()).path("/history"); },
        [](ApiMethod& call) { call.segment(static_cast<const char*>(nullptr)).path("/history"); },
        [](ApiMethod& call) { call.segment("").segment("7"); },
        [](ApiMethod& call) { call.segment("").segment(7LL); },
        [](ApiMethod& call) { call.segment("5").path("/members").segment(""); },
        [](ApiMethod& call) { call.segment(5LL).path("/members").segment(""); },
        [](ApiMethod& call) { call.segmentPair("", "12").path("/download"); },
        [](ApiMethod& call) { call.segmentPair("doc", "").path("/download"); },
        [](ApiMethod& call) { call.segment("5").segmentPair("doc", ""); },
    };
    for (const auto& fill : reads) {
        EXPECT_THROW(urlOf(fill), NimbException);
    }
    EXPECT_TRUE(api_.posts().empty());
    // The same form with both ids present goes through, so it is the empty text and not the
    // nesting that is refused.
    EXPECT_EQ(urlOf([](ApiMethod& call) { call.segment("5").path("/members").segment("31"); }),
              std::string(kDoviServer) + "/api/items/5/members/31");
}

// Lists joined into one value, two ids in one segment, and the id of the item a change applies to.
TEST_F(ApiMethodTest, JoinedListsPairedIdsAndItemIds) {
    // A named empty vector gives the calls below a typed empty list. The lambdas that use it
    // capture it by reference, so it has to outlive the table.
    const std::vector<std::string> none;
    const struct {
        const char* what;
        int method;
        std::function<void(ApiMethod&)> fill;
        const char* sent;  // path and query after /api/items, a space and the body; "refused"
    } cases[] = {
        {"joined query", SignReqBuilder::kGet,
         [](ApiMethod& call) {
             // Each entry is encoded before the entries are joined, so the literal commas can only
             // be separators: "c;d" becomes c%3bd.
             call.queryJoined("exts", {"doc", "x.ls", "a b", "c;d"});
         },
         "?exts=doc,x%2els,a%20b,c%3bd"},
        {"empty joined query left out", SignReqBuilder::kGet,
         [&](ApiMethod& call) { call.queryJoined("exts", none).query("n", 1); }, "?n=1"},
        {"a list of one empty text left out", SignReqBuilder::kGet,
         [](ApiMethod& call) { call.queryJoined("exts", {""}); }, ""},
        {"comma in a joined query", SignReqBuilder::kGet,
         [](ApiMethod& call) {
             // The server would see three entries, doc, x and ls, where the caller gave two, so
             // the list is refused instead of being sent with another meaning.
             call.queryJoined("exts", {"doc", "x,ls"});
         },
         "refused"},
        {"joined member", SignReqBuilder::kPost,
         [](ApiMethod& call) {
             // In a body the joined list is a single text member, "1,2,3", and not a JSON array.
             call.jsonJoined("ids", {"1", "2", "3"});
         },
         R"( {"ids":"1,2,3"})"},
        {"empty joined member left out", SignReqBuilder::kPost,
         [&](ApiMethod& call) { call.jsonJoined("ids", none); }, ""},
        {"comma in a joined member", SignReqBuilder::kPost,
         [](ApiMethod& call) {
             call.jsonJoined("ids", {"1", "2,3"});
         },
         "refused"},
        {"two ids in one segment", SignReqBuilder::kGet,
         [](ApiMethod& call) { call.segmentPair("doc", "12"); }, "/doc%2f12"},
        {"slashes and dots stay inside", SignReqBuilder::kDelete,
         [](ApiMethod& call) { call.segmentPair("a/b.c", "1?2"); }, "/a%2fb%2ec%2f1%3f2"},
        {"a read of two empty ids", SignReqBuilder::kGet, [](ApiMethod& call) { call.segmentPair("", ""); },
         "/%2f"},
        {"a change without the second id", SignReqBuilder::kDelete,
         [](ApiMethod& call) { call.segmentPair("doc", ""); }, "refused"},
        {"a change without the first id", SignReqBuilder::kPut,
         [](ApiMethod& call) { call.segmentPair("", "12"); }, "refused"},
        {"the id of the changed item", SignReqBuilder::kDelete,
         [](ApiMethod& call) { call.queryItemId("devid", "d 1&x"); }, "?devid=d%201%26x"},
        {"a read without an item id", SignReqBuilder::kGet,
         [](ApiMethod& call) { call.queryItemId("devid", ""); }, ""},
        {"a change without an item id", SignReqBuilder::kDelete,
         [](ApiMethod& call) { call.queryItemId("devid", ""); }, "refused"},
        {"objects of one member", SignReqBuilder::kPost,
         [](ApiMethod& call) {
             // Each text is wrapped in an object with the one member "meta", in the order of the
             // list. An empty list leaves the whole member out, as the next case shows.
             call.jsonObjectArray("metas", "meta", {"a", "b"});
         },
         R"( {"metas":[{"meta":"a"},{"meta":"b"}]})"},
        {"no objects left out", SignReqBuilder::kPost,
         [&](ApiMethod& call) { call.jsonObjectArray("metas", "meta", none); }, ""},
        {"an id that is a comma", SignReqBuilder::kPost,
         [](ApiMethod& call) {
             call.jsonJoined("ids", {"1", ","});
         },
         "refused"},
        {"an empty list of numbers given", SignReqBuilder::kPost,
         [](ApiMethod& call) {
             // The pointer separates "no list" from "an empty list": a null pointer leaves the
             // member out, while this vector is sent as []. Joined lists do not make this
             // distinction and drop an empty one.
             const std::vector<long long> numbers;
             call.jsonArray("ids", &numbers);
         },
         R"( {"ids":[]})"},
        {"no list of numbers given", SignReqBuilder::kPost,
         [](ApiMethod& call) { call.jsonArray("ids", static_cast<const std::vector<long long>*>(nullptr)); },
         ""},
    };
    for (const auto& c : cases) {
        // Taken before the call, this count lets the handler below tell a refusal made in time
        // from an exception thrown after a request had already gone out.
        const size_t before = api_.posts().size();
        std::string sent;
        try {
            const std::string url = urlOf(c.fill, c.method);
            const std::string body = api_.lastPost().body;
            // Cutting off the server and "/api/items" leaves what the case added, so a URL ending
            // in /api/items?n=1 becomes "?n=1". A body follows after a space, and a call that adds
            // nothing gives an empty text.
            sent = url.substr(std::string(kDoviServer).size() + std::string("/api/items").size()) +
                   (body.empty() ? "" : " " + body);
        } catch (const NimbException&) {
            sent = api_.posts().size() == before ? "refused" : "refused after a request left";
        }
        EXPECT_EQ(sent, c.sent) << c.what;
    }
}

// A line break would start a new header and a semicolon a new cookie, so a value containing one
// must be refused and not sent in an altered form.
TEST_F(ApiMethodTest, HeaderAndCookieValuesCannotAddLinesOrCookies) {
    const std::function<void(ApiMethod&)> injections[] = {
        [](ApiMethod& call) { call.sessionHeader("sid\r\nAuthorization: forged"); },
        [](ApiMethod& call) { call.header("origin", "https://a\nX: y"); },
        [](ApiMethod& call) { call.sessionCookie("sid;admin=1"); },
        [](ApiMethod& call) { call.cookie("c", "v\r\n"); },
    };
    for (const auto& fill : injections) {
        EXPECT_THROW(urlOf(fill), NimbException);
    }
    EXPECT_TRUE(api_.posts().empty());
    // Spaces and = are harmless in both places, so the check must not be so strict that it turns
    // down such a session id.
    EXPECT_EQ(urlOf([](ApiMethod& call) { call.sessionHeader("sid=1 2").sessionCookie("sid=1 2"); }),
              std::string(kDoviServer) + "/api/items");
}

TEST_F(ApiMethodTest, ResultKindsDeliverTheirValue) {
    // A failure is folded into the same text as a success, so one comparison covers the kind of
    // outcome, the code and the message.
    struct Texts : INimbCallback<std::string> {
        bool isCanceled() override { return false; }
        void onSuccessed(const std::string& value) override { got = value; }
        void onFailed(int code, const std::string&, const std::string& message) override {
            got = "failed " + std::to_string(code) + " " + message;
        }
        std::string got;
    };
    // The starting value -2 differs from the -1 of a failure and from the 0 delivered for an
    // absent member, so a callback that was never called cannot pass for either.
    struct Numbers : INimbCallback<long long> {
        bool isCanceled() override { return false; }
        void onSuccessed(const long long& value) override { got = value; }
        void onFailed(int, const std::string&, const std::string&) override { got = -1; }
        long long got = -2;
    };
    // The members are given as url, count but appear as count, url in the failure texts below,
    // because the answer is written out again with its names sorted.
    JsonQtDocument answer;
    ASSERT_TRUE(answer.parse(R"({"url":"https://x/y","count":"12"})"));

    auto text = std::make_shared<Texts>();
    api_.call(nullptr, SignReqBuilder::kGet).path("/api/link").submitText(text, "url");
    // The request is held, so the answer is delivered here by hand and the result is available on
    // the next line.
    api_.takeListener()->onSuccessed(answer.root());
    EXPECT_EQ(text->got, "https://x/y");
    // With getJsonString as its reader, submitText treats an absent member as a failure. The
    // callback gets code 200 and the whole answer as the message, which shows what the server
    // really sent.
    auto strict = std::make_shared<Texts>();
    api_.call(nullptr, SignReqBuilder::kGet)
        .path("/api/link")
        .submitText(strict, "missing", Addresses::kHost, getJsonString);
    api_.takeListener()->onSuccessed(answer.root());
    EXPECT_EQ(strict->got, R"(failed 200 {"count":"12","url":"https://x/y"})");

    // A text the method exists to return: absent or empty is a failure.
    const struct {
        const char* answer;
        const char* got;
    } required[] = {
        {R"({"url":"https://x/y"})", "https://x/y"},
        {R"({"url":7})", "7"},
        {R"({"url":""})", R"(failed 200 {"url":""})"},
        {R"({"url":null})", R"(failed 200 {"url":null})"},
        {"{}", "failed 200 {}"},
    };
    for (const auto& c : required) {
        JsonQtDocument document;
        ASSERT_TRUE(document.parse(std::string(c.answer)));
        auto address = std::make_shared<Texts>();
        api_.call(nullptr, SignReqBuilder::kGet).path("/api/link").submitNonEmptyText(address, "url");
        api_.takeListener()->onSuccessed(document.root());
        EXPECT_EQ(address->got, c.got) << c.answer;
    }
    // A parser of the method's own; what it throws reaches onFailed.
    auto parsed = std::make_shared<Texts>();
    // The value delivered is what the parser returns, so the "!" it appends proves that the parser
    // ran and that its result was passed on unchanged.
    api_.call(nullptr, SignReqBuilder::kGet)
        .path("/api/link")
        .submitParsed<std::string>(
            parsed, [](const JsonQtValue& json) { return getJsonAsString(json, "count") + "!"; });
    api_.takeListener()->onSuccessed(answer.root());
    EXPECT_EQ(parsed->got, "12!");
    auto throwing = std::make_shared<Texts>();
    api_.call(nullptr, SignReqBuilder::kGet)
        .path("/api/link")
        .submitParsed<std::string>(throwing, [](const JsonQtValue&) {
            // This message does not reach the callback: the expected failure carries the text of
            // the answer in its place.
            throw NimbJsonException("unreadable");
            // Not reached at run time, but it makes the lambda's return type std::string; with the
            // throw alone it would be deduced as void.
            return std::string();
        });
    api_.takeListener()->onSuccessed(answer.root());
    EXPECT_EQ(throwing->got, R"(failed 200 {"count":"12","url":"https://x/y"})");

    auto number = std::make_shared<Numbers>();
    // The member holds the text "12", so this also shows that numbers sent in quotes are
    // converted.
    api_.call(nullptr, SignReqBuilder::kGet).path("/api/count").submitInt64(number, "count");
    api_.takeListener()->onSuccessed(answer.root());
    EXPECT_EQ(number->got, 12);
    auto absent = std::make_shared<Numbers>();
    // An absent number counts as a success with the value 0, unlike the absent text under the
    // strict reader. Callers cannot tell it from a real 0.
    api_.call(nullptr, SignReqBuilder::kGet).path("/api/count").submitInt64(absent, "none");
    api_.takeListener()->onSuccessed(answer.root());
    EXPECT_EQ(absent->got, 0);
}

TEST_F(ApiMethodTest, SynchronousSendGoesThroughTheSameDoor) {
    JsonQtDocument answer;
    // The synchronous form is recorded like the others, so its URL and body can be checked in the
    // same way. kAddressList is what makes the recorded useIpList true.
    api_.call(nullptr, SignReqBuilder::kPost)
        .path("/api/sync")
        .json("n", 1)
        .sendSync(answer, Addresses::kAddressList);
    ASSERT_EQ(api_.posts().size(), 1u);
    EXPECT_EQ(api_.lastPost().url, std::string(kDoviServer) + "/api/sync");
    EXPECT_EQ(api_.lastPost().body, R"({"n":1})");
    EXPECT_TRUE(api_.lastPost().useIpList);
}

TEST_F(ApiMethodTest, NumberSegmentsAreDecimalIntegers) {
    // The text is read as a number and written out again, so leading zeros disappear: "0042" gives
    // 42. Nothing of the caller's text reaches the path unparsed.
    EXPECT_EQ(urlOf([](ApiMethod& call) { call.numberSegment("id", "0042"); }),
              std::string(kDoviServer) + "/api/items/42");
    EXPECT_EQ(urlOf([](ApiMethod& call) { call.numberSegment("id", "-7"); }),
              std::string(kDoviServer) + "/api/items/-7");
    // The last entry is one more than 9223372036854775807, the largest signed 64-bit value, so
    // overflow must be refused and not wrapped or clamped. In "4a" and "4 2" the number at the
    // front must not be accepted on its own.
    for (const char* id : {"", "abc", "4a", "4 2", "9223372036854775808"}) {
        EXPECT_THROW(urlOf([&](ApiMethod& call) { call.numberSegment("id", id); }), NimbException) << id;
    }
}

// Whatever a record's parser throws leaves a synchronous send as the kit's JSON exception with the
// answer's text, so callers handle one family of exceptions.
TEST_F(ApiMethodTest, SynchronousReadsThatFailLeaveAsKitExceptions) {
    // A held request is answered with {}.
    const auto send = [this](const std::function<std::string(const JsonQtValue&)>& parse) {
        return api_.call(nullptr, SignReqBuilder::kGet).path("/api/sync").sendSyncParsed<std::string>(parse);
    };
    // A parser that succeeds has its result returned unchanged, which also confirms the answer the
    // failing cases start from.
    EXPECT_EQ(send([](const JsonQtValue& answer) { return answer.toJsonString() + "!"; }), "{}!");
    // The three sources of failure are a standard exception, the kit's base exception with a code
    // of its own, and a strict reader that misses its member.
    const std::function<std::string(const JsonQtValue&)> throwing[] = {
        [](const JsonQtValue&) -> std::string { throw std::runtime_error("json object don't has the key!"); },
        [](const JsonQtValue&) -> std::string { throw NimbException("a view failed", 7); },
        [](const JsonQtValue& answer) { return getJsonString(answer, "missing"); },
    };
    for (const auto& parse : throwing) {
        try {
            send(parse);
            ADD_FAILURE() << "nothing thrown";
        } catch (const NimbJsonException& e) {
            // The second parser throws with code 7, yet 0 is expected for all three: neither the
            // code nor the message of the original exception survives the conversion.
            EXPECT_EQ(e.getCode(), 0);
            EXPECT_STREQ(e.what(), "{}");
        }
    }
    // Reading a whole record follows the same rule: {} has none of the members a file needs, and
    // the error leaves as the same type.
    EXPECT_THROW(api_.call(nullptr, SignReqBuilder::kGet).path("/api/sync").sendSyncRecord<FileInfo>(),
                 NimbJsonException);
    // The answer's text keeps the secrets masked by name, as the log shows it.
    api_.setHeldAnswer(R"({"jov_sid":"Jov-sid-0042","secretkey":"sk-Dovi-9","userid":"10001"})");
    try {
        // The first parser throws whatever the answer is, so the new answer shows up in the
        // exception and nowhere else.
        send(throwing[0]);
        ADD_FAILURE() << "nothing thrown";
    } catch (const NimbJsonException& e) {
        // Each masked value keeps its length: the 12 characters of the first value become 12 signs
        // and the 9 of the second become 9. The user id is not masked.
        EXPECT_STREQ(e.what(), R"({"jov_sid":"############","secretkey":"#########","userid":"10001"})");
    }
}

// Separators go between entries, and empty entries keep their place, so {"", "b", ""} gives ";b;".
// An empty list gives an empty text, with no separator.
TEST(DoviBaseApiTest, JoinListSeparatesInOrder) {
    EXPECT_EQ(DoviBaseApi::joinList({"x", "y", "z"}, ','), "x,y,z");
    EXPECT_EQ(DoviBaseApi::joinList({"only"}, ','), "only");
    EXPECT_EQ(DoviBaseApi::joinList({"", "b", ""}, ';'), ";b;");
    EXPECT_EQ(DoviBaseApi::joinList({}, ','), "");
}

TEST(DoviBaseApiTest, WithoutAServerTheUrlIsThePathAlone) {
    // Each server is answered with a null pointer, which the client has to treat as an empty
    // prefix and not read as text.
    class NoServer : public INimbDoviContext {
    public:
        const char* getDoviServer() override { return nullptr; }
        const char* getDriveServer() override { return nullptr; }
        const char* getSecurityDocServer() override { return nullptr; }
        const char* getOpenApiServer() override { return nullptr; }
    };
    test::TestDeployment deployment;
    auto context = std::make_shared<NoServer>();
    // The configuration is shared by the whole process, while the context belongs to this test.
    // The local shared pointer keeps the context alive until the request has been built.
    NimbConfig::instance().setDoviContext(context);
    TestDoviApi api;
    api.call(nullptr, SignReqBuilder::kGet)
        .path("/api/files")
        .segment("f1")
        .submitVoid(std::make_shared<NullCallback>());
    // The context is taken out before it is destroyed and before the check, so it is not left in
    // the shared configuration for later tests.
    NimbConfig::instance().setDoviContext(std::weak_ptr<INimbDoviContext>());
    EXPECT_EQ(api.lastPost().url, "/api/files/f1");
}

// The login API's own path and member forms, on held requests.
class LoginFormsTest : public ::testing::Test {
protected:
    test::TestDeployment deployment_;
    RecordingApi<AccountLoginApi> login_{RecordingApi<AccountLoginApi>::Mode::kHold};
    std::shared_ptr<NullCallback> callback_ = std::make_shared<NullCallback>();
    // The same secret that the deployment configures, so the tests can compute the enciphered text
    // they expect without writing it down.
    const std::string secret_ = test::TestDeployment::defaults()["account/secret_key"];
};

TEST_F(LoginFormsTest, DeleteSessionNamesTheEncipheredSessionAsOneSegment) {
    login_.deleteSession("sid-0123456789abcdefghijklmnopqrstuvwxyz", callback_);
    const auto post = login_.lastPost();
    const std::string expected =
        test::StandInCipher::encipher("sid-0123456789abcdefghijklmnopqrstuvwxyz", secret_);
    // An empty result would make the expected URL end in /api/session/ and the comparison below
    // would then prove nothing, so the test stops here.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(post.url, std::string(kAccountServer) + "/api/session/" + expected);
    // The session id is 40 characters long, enough for an encoder that wraps its lines to betray
    // itself; a line break would spoil the URL.
    EXPECT_EQ(post.url.find('\n'), std::string::npos);
    EXPECT_EQ(post.method, "DEL");
    EXPECT_TRUE(post.useIpList);

    EXPECT_THROW(login_.deleteSession("", callback_), NimbException) << "would delete /api/session";
    // The count is still that of the first deletion, so the refused call has posted nothing.
    EXPECT_EQ(login_.posts().size(), 1u);

    // Every byte of the session id is enciphered, a zero byte and what follows it too.
    const std::string withNul("sid\0tail", 8);
    // The string was built with an explicit length of 8, three characters, the zero byte and four
    // more, since a plain literal would end at the zero.
    login_.deleteSession(withNul, callback_);
    EXPECT_EQ(login_.lastPost().url, std::string(kAccountServer) + "/api/session/" +
                                         test::StandInCipher::encipher(withNul, secret_));
    // This is the URL that would result if the id were handled as a C string and cut at the zero
    // byte, so it must not match.
    EXPECT_NE(login_.lastPost().url,
              std::string(kAccountServer) + "/api/session/" + test::StandInCipher::encipher("sid", secret_));
}

TEST_F(LoginFormsTest, SigninEnciphersThePasswordUnderTheApplicationSecret) {
    // Besides an ordinary pair there are empty texts, a password outside ASCII and one with a zero
    // byte inside, 9 bytes in all, which would be cut to 4 if its length were lost.
    const struct {
        std::string account;
        std::string password;
    } cases[] = {{"ann@pellora.test", "s3cret pass"},
                 {"", ""},
                 {"bo", "\xe5\xaf\x86\xe7\xa0\x81"},
                 {"cy", std::string("pass\0word", 9)}};
    for (const auto& c : cases) {
        // The callback is an empty weak pointer: the request is built and recorded without anyone
        // waiting for the result.
        login_.signin(c.account, c.password, std::weak_ptr<INimbCallback<Session>>());
        const auto post = login_.lastPost();
        const std::string account = c.account.empty() ? "" : "\"account\":\"" + c.account + "\",";
        EXPECT_EQ(post.body, "{" + account + "\"encrypt\":true,\"password\":\"" +
                                 test::StandInCipher::encipher(c.password, secret_) + "\"}")
            << "an empty account is left out; an empty password still fills one block";
        std::string plain;
        // 12 is the length of the member name with its quotes, the colon and the opening quote of
        // the value. The 2 taken off below removes the closing quote and brace, which works
        // because password is the last member of the body.
        const size_t start = post.body.find("\"password\":\"") + 12;
        ASSERT_TRUE(test::StandInCipher::decipher(post.body.substr(start, post.body.size() - start - 2),
                                                  secret_, plain));
        // Deciphering checks the way back too: an enciphered text that matched but had lost bytes
        // would fail here.
        EXPECT_EQ(plain, c.password);
        EXPECT_EQ(post.collectFlags, 9);
        EXPECT_TRUE(post.useIpList);
    }
}

TEST_F(LoginFormsTest, VerifySmsSendsKeepOnlineAsTextAndVerifyAccountLeavesNullsOut) {
    // The flag is a bool in the interface but goes out as the text "1" or "0", never as a JSON
    // true or false.
    login_.verifySms("t", "138", "246810", true, "pc", std::weak_ptr<INimbCallback<AccountVerify>>());
    EXPECT_NE(login_.lastPost().body.find(R"("keeponline":"1")"), std::string::npos)
        << login_.lastPost().body;
    login_.verifySms("t", "138", "246810", false, "pc", std::weak_ptr<INimbCallback<AccountVerify>>());
    EXPECT_NE(login_.lastPost().body.find(R"("keeponline":"0")"), std::string::npos)
        << login_.lastPost().body;

    login_.verifyAccount(nullptr, "ann", "plain", nullptr, "pc",
                         std::weak_ptr<INimbCallback<AccountVerify>>());
    EXPECT_EQ(login_.lastPost().body, R"({"account":"ann","from":"pc","password":"plain"})");
    // An empty text is different from a null: "keeponline" is sent with an empty value, while the
    // null fifth argument leaves "from" out. With the call above, each of the three optional
    // members is seen both present and absent.
    login_.verifyAccount("t", "ann", "plain", "", nullptr, std::weak_ptr<INimbCallback<AccountVerify>>());
    EXPECT_EQ(login_.lastPost().body, R"({"account":"ann","keeponline":"","password":"plain","ssid":"t"})");
}

TEST(NoticeFormsTest, KeyAndValueAreEncodedAndEmptyPartsLeftOut) {
    test::TestDeployment deployment;
    RecordingApi<NimbNoticeApi> notice(RecordingApi<NimbNoticeApi>::Mode::kHold);
    const Session session("a", "k", "sid", "u");
    const std::string server = "https://notice.pellora.test";
    const char* const noKey = nullptr;
    // The typed null key is left out of the query, and the negative application id keeps its sign.
    notice.getNoticeConfig(session, -12, "grp a", noKey, std::weak_ptr<INimbCallback<NoticeConfig>>());
    EXPECT_EQ(notice.lastPost().url, server + "/p/setting?app_id=-12&group=grp%20a");
    // An empty group is left out just like the null key above, so the query goes straight from
    // app_id to key. The & inside the key becomes %26 and cannot start another parameter.
    notice.getNoticeConfig(session, 5, "", "k&v", std::weak_ptr<INimbCallback<NoticeConfig>>());
    EXPECT_EQ(notice.lastPost().url, server + "/p/setting?app_id=5&key=k%26v");
    // A change is sent as a PUT with its values in the query, so the body stays empty. The empty
    // key is left out here as well, and value follows group directly.
    notice.setNoticeConfig(session, 7, "g", "", "v w", std::weak_ptr<INimbCallbackVoid>());
    EXPECT_EQ(notice.lastPost().url, server + "/p/setting?app_id=7&group=g&value=v%20w");
    EXPECT_EQ(notice.lastPost().method, "PUT");
    EXPECT_EQ(notice.lastPost().body, "");
    // The notice client does not ask for the address list, unlike the login calls above.
    EXPECT_FALSE(notice.lastPost().useIpList);
}

}  // namespace
}  // namespace pellora
