/*
 * Runs the kit's HTTP client against the local test service to show that its recording, routing
 * and faults behave as other tests rely on. A fault is queued before a request and used up by it;
 * afterwards the routes answer again. The routes here are open to unsigned requests, because the
 * plain Request objects used here carry no signature. The fixture serves a fixed JSON text and an
 * echo, and the last test sets up a service of its own to listen on two addresses.
 */
#include "support/StandInService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "core/transport/NimbException.h"
#include "core/transport/Request.h"
#include "core/transport/RequestBody.h"
#include "support/SignatureCheck.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

using test::RecordedRequest;
using test::StandInAnswer;
using test::StandInFault;
using test::StandInService;

// This is 52 bytes long. The tests below need it longer than 10 bytes, where a connection is cut,
// and longer than 48, so that 16-byte pieces make four.
const std::string kPayload = "{\"items\":[\"alpha\",\"beta\",\"gamma\",\"delta\"],\"count\":4}";

// The stand-in's faults as the kit's transport meets them.
class StandInServiceTest : public ::testing::Test {
protected:
    StandInServiceTest() {
        service_.route(
            "GET", "/data", [](const RecordedRequest&) { return StandInAnswer::json(kPayload); },
            StandInService::Auth::Unsigned);
        // Returns the body it received, so one upload can be checked in both directions.
        service_.route(
            "POST", "/echo", [](const RecordedRequest& r) { return StandInAnswer::text(200, r.body); },
            StandInService::Auth::Unsigned);
    }

    // Returns the request unsent, so that a test can still add headers or time-outs. An empty base
    // stands for the service's own URL.
    std::unique_ptr<Request> get(const std::string& path, const std::string& base = std::string()) {
        auto request = std::make_unique<Request>("test");
        request->setUrl((base.empty() ? service_.url() : base) + path);
        request->setGet();
        return request;
    }

    test::TestDeployment deployment_{{{"tls/ca_bundle", test::TestCa::instance().caFile()}}};
    StandInService service_;
};

TEST_F(StandInServiceTest, RecordsRequestsAsSent) {
    auto request = get("/data?x=1&y=%20");
    // X-First is given twice with another header in between, so both merging duplicates and moving
    // them together would show.
    request->addHeader("X-First", "1").addHeader("x-second", "two words").addHeader("X-First", "again");
    HttpResponse response = request->perform();
    ASSERT_EQ(response.getStatus(), 200);
    EXPECT_EQ(response.getBody(), kPayload);

    ASSERT_EQ(service_.requestCount(), 1u);
    const RecordedRequest recorded = service_.lastRequest();
    EXPECT_EQ(recorded.method, "GET");
    EXPECT_EQ(recorded.target, "/data?x=1&y=%20");
    // The target keeps the raw %20, while queryValue decodes it to a space.
    EXPECT_EQ(recorded.queryValue("y"), " ");
    EXPECT_EQ(recorded.localAddress, "127.0.0.1");
    EXPECT_EQ(recorded.localPort, service_.port());
    // Our own headers keep their order and spelling; the duplicate stays.
    std::vector<std::string> own;
    for (const auto& [name, value] : recorded.headers) {
        if (name == "X-First" || name == "x-second") {
            own.push_back(name + "=" + value);
        }
    }
    EXPECT_EQ(own, (std::vector<std::string>{"X-First=1", "x-second=two words", "X-First=again"}));
    // The kit asks for gzip, but only a fault makes an answer gzip.
    EXPECT_EQ(recorded.header("Accept-Encoding"), "");
    for (const std::string& line : response.getHeaders()) {
        EXPECT_EQ(line.find("Content-Encoding"), std::string::npos) << line;
    }
}

TEST_F(StandInServiceTest, UnknownPathsGetThePlain404) {
    HttpResponse response = get("/nowhere")->perform();
    EXPECT_EQ(response.getStatus(), 404);
    EXPECT_EQ(response.getBody(), "404 page not found");
}

TEST_F(StandInServiceTest, StarSegmentsMatchOneSegmentAndTheFirstRouteAnswers) {
    // The inner lambda keeps just the pointer and outlives this call; that works because the names
    // passed below are string literals.
    const auto reply = [](const char* name) {
        return [name](const RecordedRequest&) { return StandInAnswer::text(200, name); };
    };
    // This has to be registered before the star route, which matches /items/special too and would
    // otherwise answer it.
    service_.route("GET", "/items/special", reply("special"), StandInService::Auth::Unsigned);
    service_.route("GET", "/items/*", reply("item"), StandInService::Auth::Unsigned);
    service_.route("GET", "/items/*/parts/*", reply("part"), StandInService::Auth::Unsigned);
    // A star stands for one segment that is not empty: /items/ and /items//parts/2 fail on an
    // empty one, /items/4/5 has one too many. The query takes no part in the match, so
    // /items/42?x=1 is an item.
    const struct {
        const char* path;
        int status;
        const char* body;
    } cases[] = {
        {"/items/special", 200, "special"},
        {"/items/42?x=1", 200, "item"},
        {"/items/4/parts/2", 200, "part"},
        {"/items", 404, "404 page not found"},
        {"/items/", 404, "404 page not found"},
        {"/items/4/5", 404, "404 page not found"},
        {"/items/4/parts", 404, "404 page not found"},
        {"/items//parts/2", 404, "404 page not found"},
    };
    for (const auto& c : cases) {
        HttpResponse response = get(c.path)->perform();
        EXPECT_EQ(response.getStatus(), c.status) << c.path;
        EXPECT_EQ(response.getBody(), c.body) << c.path;
    }
}

TEST_F(StandInServiceTest, FaultsAreUsedUpOnePerRequestInOrder) {
    // Queued first but bound to POST /echo, so the GETs below pass it by and take the two unbound
    // faults, 500 and then 501. The third GET finds no fault that fits and gets the route's 200,
    // which leaves this one pending until the POST.
    service_.queueFault("POST", "/echo", StandInFault::answerWith(503, "busy"));
    service_.queueFault(StandInFault::answerWith(500, "first"));
    service_.queueFault(StandInFault::answerWith(501, "second"));

    EXPECT_EQ(get("/data")->perform().getStatus(), 500);
    EXPECT_EQ(get("/data")->perform().getStatus(), 501);
    EXPECT_EQ(get("/data")->perform().getStatus(), 200);
    EXPECT_EQ(service_.pendingFaults(), 1u);

    Request post("test");
    post.setUrl(service_.url() + "/echo");
    post.setPost(RequestBody("text/plain", std::string("hello"), RequestBody::kText));
    HttpResponse answered = post.perform();
    EXPECT_EQ(answered.getStatus(), 503);
    EXPECT_EQ(answered.getBody(), "busy");
    EXPECT_EQ(service_.pendingFaults(), 0u);
}

TEST_F(StandInServiceTest, BrokenConnectionsReachTheClientAsTransportFailures) {
    const struct {
        const char* what;
        // Ten bytes end inside the 52-byte body. A reset and a truncated body give different
        // libcurl codes, but the kit reports the same kind, kReceiveFailure, for both.
        StandInFault fault;
        int curlCode;
    } cases[] = {
        {"reset before the answer", StandInFault::resetBefore(), CURLE_RECV_ERROR},
        {"reset inside the body", StandInFault::resetAfter(10), CURLE_RECV_ERROR},
        {"truncated body", StandInFault::truncateAfter(10), CURLE_PARTIAL_FILE},
    };
    for (const auto& c : cases) {
        service_.queueFault(c.fault);
        try {
            get("/data")->perform();
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const NimbHttpException& e) {
            EXPECT_EQ(e.getCurlCode(), c.curlCode) << c.what << ": " << e.what();
            EXPECT_EQ(e.getKind(), NimbHttpException::kReceiveFailure) << c.what;
        }
        // The service goes on answering on a new connection.
        EXPECT_EQ(get("/data")->perform().getBody(), kPayload) << c.what;
    }
}

TEST_F(StandInServiceTest, AStallOutlastsTheClientsTimeout) {
    service_.queueFault(StandInFault::stallFor(std::chrono::seconds(30)));
    auto request = get("/data");
    // The stall has to last longer than the limits set here, or the answer would arrive and the
    // test would fail.
    request->setTimeouts(1, 10);
    try {
        request->perform();
        ADD_FAILURE() << "no time-out";
    } catch (const NimbHttpException& e) {
        EXPECT_EQ(e.getCurlCode(), CURLE_OPERATION_TIMEDOUT);
        EXPECT_TRUE(e.isSocketTimeout());
    }
}

TEST_F(StandInServiceTest, BodyFaultsKeepOrChangeTheBytes) {
    service_.queueFault(StandInFault::gzipped());
    HttpResponse gzipped = get("/data")->perform();
    // The client has already unpacked the body by the time it is read, but isGzip() still tells
    // how it was sent.
    EXPECT_TRUE(gzipped.isGzip());
    EXPECT_EQ(gzipped.getBody(), kPayload);

    service_.queueFault(StandInFault::corrupted());
    HttpResponse corrupted = get("/data")->perform();
    EXPECT_EQ(corrupted.getStatus(), 200);
    // The length and the status stay right, so just a comparison of the content can notice this
    // fault.
    EXPECT_EQ(corrupted.getBody().size(), kPayload.size());
    EXPECT_NE(test::SignatureCheck::sha1Hex(corrupted.getBody()), test::SignatureCheck::sha1Hex(kPayload));

    // The 52 bytes go out as 16, 16, 16 and 4, which makes four pauses of 40 ms, 160 ms in all.
    StandInFault slow = StandInFault::slowly(16, std::chrono::milliseconds(40));
    service_.queueFault(slow);
    // A steady clock is used because a change of the system time must not alter the measured span.
    // The check below sets just a lower bound, so a slow machine cannot fail it.
    const auto start = std::chrono::steady_clock::now();
    HttpResponse slowAnswer = get("/data")->perform();
    EXPECT_EQ(slowAnswer.getBody(), kPayload);
    // Four pieces, each after a pause.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(4 * 40));
}

TEST_F(StandInServiceTest, LargeUploadsArriveWhole) {
    // 3145745 bytes: the extra 17 keep the size from being a multiple of a usual buffer size, so a
    // lost last piece would show.
    std::string payload(3 * 1024 * 1024 + 17, '\0');
    for (size_t i = 0; i < payload.size(); ++i) {
        // The cast keeps the low eight bits, so the bytes start 0, 221, 187. Neighbouring bytes
        // differ, which makes shifted data visible, and zero bytes occur, so the length must not
        // be taken from a terminator.
        payload[i] = static_cast<char>((i * 7919) >> 3);
    }
    Request post("test");
    post.setUrl(service_.url() + "/echo");
    post.setPost(RequestBody("application/octet-stream", payload, RequestBody::kText));
    HttpResponse response = post.perform();
    ASSERT_EQ(response.getStatus(), 200);
    const RecordedRequest recorded = service_.lastRequest();
    // libcurl asks before it sends a body this large; the service lets it go on.
    EXPECT_EQ(recorded.header("Expect"), "100-continue");
    // Comparing digests keeps a failure message to two short lines instead of two bodies of three
    // megabytes.
    EXPECT_EQ(test::SignatureCheck::sha1Hex(recorded.body), test::SignatureCheck::sha1Hex(payload));
    EXPECT_EQ(test::SignatureCheck::sha1Hex(response.getBody()), test::SignatureCheck::sha1Hex(payload));
}

TEST(StandInServiceAddressesTest, ListensOnEveryAddressWithOnePort) {
    // This test does not use the fixture, so it has to set up the CA file itself before the client
    // connects.
    test::TestDeployment deployment{{{"tls/ca_bundle", test::TestCa::instance().caFile()}}};
    StandInService::Options options;
    options.addresses = {"127.0.0.1", "127.0.0.2"};
    StandInService service(options);
    service.route(
        "GET", "/where", [](const RecordedRequest& r) { return StandInAnswer::text(200, r.localAddress); },
        StandInService::Auth::Unsigned);
    // The second address goes first, so a service that listened on just the first of its list
    // would fail at once.
    for (const std::string address : {"127.0.0.2", "127.0.0.1"}) {
        Request request("test");
        request.setUrl(service.url(address) + "/where");
        request.setGet();
        HttpResponse response = request.perform();
        // The handler answers with the address it was reached on, so the client's view and the
        // record are checked against the same value.
        EXPECT_EQ(response.getBody(), address);
        EXPECT_EQ(service.lastRequest().localAddress, address);
        EXPECT_EQ(service.lastRequest().localPort, service.port());
    }
}

}  // namespace
}  // namespace pellora
