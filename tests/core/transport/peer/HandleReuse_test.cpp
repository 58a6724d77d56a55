// A pooled handle is set up again for each exchange, reset only when the last exchange used other
// options: nothing an exchange set may reach the next one on the same handle. Each row runs two
// requests one after the other on one host, so the second takes the first one's handle, and checks
// what nginx received for the second.
#include "core/task/IProcessCallback.h"
#include "core/transport/CurlHandlePool.h"
#include "core/transport/NimbException.h"
#include "core/transport/Request.h"
#include "core/util/UrlUtil.h"
#include "support/NginxServer.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

namespace pellora {
namespace {

using test::NginxServer;

// /what answers with what it received: method, body length (empty for none), one header and the
// body.
const char* const kServerDirectives = R"(
    location = /what {
        default_type text/plain;
        echo_read_request_body;
        echo -n "$request_method len=$content_length probe=$http_x_probe body=";
        echo_request_body;
    }
)";

class CountingProgress : public IProcessCallback {
public:
    void progress(double, double) override { ++reports; }
    bool isCanceled() override { return false; }
    int reports = 0;
};

class HandleReuse : public ::testing::Test {
protected:
    void SetUp() override {
        NginxServer::Options options;
        options.serverDirectives = kServerDirectives;
        server_ = std::make_unique<NginxServer>(options);
        clearCurlHandlePool();
        std::ofstream(file_, std::ios::binary | std::ios::trunc) << "file body";
    }
    void TearDown() override { clearCurlHandlePool(); }

    std::string url() const { return server_->url("/what"); }

    test::TestDeployment deployment_{{{"tls/ca_bundle", test::TestCa::instance().caFile()}}};
    std::unique_ptr<NginxServer> server_;
    QTemporaryDir folder_;
    const std::string file_ = folder_.filePath("body.bin").toStdString();
    CountingProgress progress_;
};

TEST_F(HandleReuse, NothingOfTheFirstExchangeReachesTheSecond) {
    using Setup = std::function<void(Request&)>;
    const RequestBody text("text/plain", std::string("first body"), RequestBody::kText);
    const RequestBody empty("text/plain", std::string(), RequestBody::kText);
    const RequestBody file("application/octet-stream", file_, RequestBody::kFile);
    const Setup get = [](Request& r) { r.setGet(); };
    struct Row {
        const char* name;
        Setup first;
        Setup second;
        const char* received;  // by the second request
    };
    const Row rows[] = {
        {"a body, then none", [&](Request& r) { r.setPost(text); }, [&](Request& r) { r.setPost(empty); },
         "POST len=0 probe= body="},
        {"a post, then a get", [&](Request& r) { r.setPost(text); }, get, "GET len= probe= body="},
        {"a file put, then a get", [&](Request& r) { r.setPut(file); }, get, "GET len= probe= body="},
        {"a delete with a body, then a post", [&](Request& r) { r.setDelete(text); },
         [&](Request& r) { r.setPost(RequestBody("text/plain", std::string("second"), RequestBody::kText)); },
         "POST len=6 probe= body=second"},
        {"a header, then none",
         [&](Request& r) {
             r.addHeader("X-Probe", "set");
             r.setGet();
         },
         get, "GET len= probe= body="},
        {"a connect address, then none",
         [&](Request& r) {
             r.setConnectAddress("127.0.0.1");
             r.setGet();
         },
         get, "GET len= probe= body="},
        {"progress reports, then none",
         [&](Request& r) {
             r.setProgressCallback(&progress_, false, 0, 100);
             r.setGet();
         },
         get, "GET len= probe= body="},
        {"no time-outs, then the defaults",
         [&](Request& r) {
             r.setTimeouts(0, 0);
             r.setGet();
         },
         get, "GET len= probe= body="},
        {"the same options twice", [&](Request& r) { r.setPost(text); },
         [&](Request& r) { r.setPost(RequestBody("text/plain", std::string("again"), RequestBody::kText)); },
         "POST len=5 probe= body=again"},
    };
    for (const Row& row : rows) {
        clearCurlHandlePool();
        Request first("t");
        first.setUrl(url());
        row.first(first);
        ASSERT_TRUE(first.perform().isSuccess()) << row.name;
        // The first request stays alive: a callback of it that lingered would be counted, not crash.
        const int reports = progress_.reports;

        Request second("t");
        second.setUrl(url());
        row.second(second);
        const HttpResponse response = second.perform();
        EXPECT_TRUE(response.isSuccess()) << row.name;
        EXPECT_EQ(response.getBody(), row.received) << row.name;
        EXPECT_EQ(progress_.reports, reports) << row.name << ": the first exchange's progress callback ran";
        EXPECT_EQ(CurlHandlePool::instance().size(getUrlHost(url())), 1u)
            << row.name << ": one handle served both";
    }
}

}  // namespace
}  // namespace pellora
