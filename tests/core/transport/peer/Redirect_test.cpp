// Redirects answered by a real nginx: which ones the kit follows, and where its requests then go.
#include "core/json/JsonQtDocument.h"
#include "core/transport/CurlHandlePool.h"
#include "core/transport/NimbException.h"
#include "core/transport/Request.h"
#include "core/transport/ResponseCheck.h"
#include "support/NginxServer.h"
#include "support/PlainHttpStandIn.h"
#include "support/StandInService.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace pellora {
namespace {

using test::NginxServer;
using test::StandInAnswer;

const char* const kHello = "hello from nginx\n";
const char* const kMoved = "moved here\n";

// nginx on 127.0.0.1 redirects; the other host (127.0.0.2, another port, https) and a plain-http
// service record what reaches them.
class RedirectTest : public ::testing::Test {
protected:
    RedirectTest() {
        test::StandInService::Options options;
        options.addresses = {"127.0.0.2"};
        otherHost_ = std::make_unique<test::StandInService>(options);
        otherHost_->route(
            "GET", "/target.txt",
            [](const test::RecordedRequest&) { return StandInAnswer::text(200, kMoved); },
            test::StandInService::Auth::Unsigned);
        plain_.route("GET", "/target.txt",
                     [](const test::RecordedRequest&) { return StandInAnswer::text(200, kMoved); });

        const std::string other = otherHost_->url() + "/target.txt";
        const std::string http = plain_.url() + "/target.txt";
        NginxServer::Options nginx;
        nginx.serverDirectives =
            "location = /to-same { return 301 /hello.txt; }\n"
            "location = /to-other { return 302 " +
            other +
            "; }\n"
            "location = /to-http { return 302 " +
            http +
            "; }\n"
            "location = /via-same-to-other { return 302 /to-other; }\n"
            "location = /via-same-to-http { return 302 /to-http; }\n"
            "location = /loop { return 302 /loop; }\n";
        server_ = std::make_unique<NginxServer>(nginx);
        std::ofstream(server_->file("hello.txt")) << kHello;
        std::ofstream(server_->file("sentinel.txt")) << "sentinel";
    }
    ~RedirectTest() override { clearCurlHandlePool(); }

    HttpResponse get(const std::string& path, const std::string& header) {
        Request request("t");
        request.setUrl(server_->url(path));
        request.setGet();
        // A redirect loop that is not cut short ends here instead of running on.
        request.setTimeouts(20, 5);
        if (!header.empty()) {
            const size_t colon = header.find(':');
            request.addHeader(header.substr(0, colon).c_str(), header.substr(colon + 1));
        }
        return request.perform();
    }

    // nginx logs a request after its answer: once a later request shows, the earlier ones do too.
    std::string completeAccessLog() {
        get("/sentinel.txt", "");
        EXPECT_TRUE(server_->accessLogShows("/sentinel.txt"));
        return server_->accessLog();
    }

    test::TestDeployment deployment_{{{"tls/ca_bundle", test::TestCa::instance().caFile()}}};
    std::unique_ptr<test::StandInService> otherHost_;
    test::PlainHttpStandIn plain_;
    std::unique_ptr<NginxServer> server_;
};

TEST_F(RedirectTest, CredentialsNeverFollowARedirectToAnotherHostNorDoesAnythingLeaveHttps) {
    struct Case {
        const char* path;
        const char* header;
        bool followed;
        size_t otherHostRequests;
        size_t plainRequests;
    };
    const Case cases[] = {
        {"/to-same", "Authorization:JOV-2:session-access-id-42:c2ln", true, 0, 0},
        {"/to-same", "JOV-Sid:0123456789abcdefghij", true, 0, 0},
        // A download without the service's credentials may go on to a content host.
        {"/to-other", "", true, 1, 0},
        {"/to-other", "Range:bytes=0-", true, 1, 0},
        {"/to-other", "Authorization:JOV-2:session-access-id-42:c2ln", false, 0, 0},
        {"/to-other", "JOV-Sid:0123456789abcdefghij", false, 0, 0},
        {"/to-other", "Cookie:wps_sid=V02S", false, 0, 0},
        {"/to-other", "X-Upload-Signature:c2ln", false, 0, 0},
        {"/to-other", "x-amz-security-token:FQo", false, 0, 0},
        {"/to-http", "", false, 0, 0},
        // The same rules at the second step of a chain, which libcurl follows on its own.
        {"/via-same-to-other", "", true, 1, 0},
        {"/via-same-to-other", "JOV-Sid:0123456789abcdefghij", false, 0, 0},
        {"/via-same-to-http", "", false, 0, 0},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.path) + " with " + c.header;
        const size_t otherBefore = otherHost_->requestCount();
        const size_t plainBefore = plain_.requestCount();
        const HttpResponse response = get(c.path, c.header);
        EXPECT_EQ(response.getCurlCode(), 0) << label;
        EXPECT_EQ(otherHost_->requestCount() - otherBefore, c.otherHostRequests) << label;
        EXPECT_EQ(plain_.requestCount() - plainBefore, c.plainRequests) << label;
        JsonQtDocument json;
        if (c.followed) {
            EXPECT_EQ(response.getStatus(), 200) << label;
            EXPECT_TRUE(response.getBody() == kHello || response.getBody() == kMoved) << label;
        } else {
            // The redirect stays the answer, and the answer check fails it.
            EXPECT_EQ(response.getStatus(), 302) << label;
            EXPECT_THROW(checkResponse(response, json), NimbException) << label;
        }
    }
    for (const test::RecordedRequest& reached : otherHost_->requests()) {
        for (const char* name : {"Authorization", "JOV-Sid", "Cookie", "X-Upload-Signature"}) {
            EXPECT_FALSE(reached.hasHeader(name)) << name << " reached the other host";
        }
    }
}

TEST_F(RedirectTest, ALoopEndsAfterFiveRedirects) {
    const HttpResponse response = get("/loop", "");
    EXPECT_EQ(response.getCurlCode(), CURLE_TOO_MANY_REDIRECTS);
    JsonQtDocument json;
    EXPECT_THROW(checkResponse(response, json), NimbException);

    const std::string log = completeAccessLog();
    size_t requests = 0;
    for (size_t at = log.find("GET /loop "); at != std::string::npos; at = log.find("GET /loop ", at + 1)) {
        ++requests;
    }
    // The first answer, then the followed exchange: its request and five redirects.
    EXPECT_EQ(requests, 7u) << log;
}

}  // namespace
}  // namespace pellora
