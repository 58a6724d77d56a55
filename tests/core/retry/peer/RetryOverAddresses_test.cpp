// Requests to a service host tried over its address candidates against the stand-in service on
// loopback addresses (127.0.0.2, 127.0.0.3, ... are all this machine). The URL names the service
// host throughout and its certificate is checked against that name; each address attempt is pinned
// to its address. The host name itself never resolves, so its attempts fail like a refused address.
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/address/AddressLists.h"
#include "core/address/AddressSettings.h"
#include "core/config/NimbConfig.h"
#include "core/json/JsonGetters.h"
#include "core/json/JsonQtDocument.h"
#include "core/logging/ReqResDumper.h"
#include "core/platform/NetworkAlive.h"
#include "core/retry/IPStrategy.h"
#include "core/retry/RetryRequest.h"
#include "core/sign/SignReqBuilder.h"
#include "core/task/ApiSignRequest.h"
#include "core/task/ApiTaskResultVoid.h"
#include "core/task/DefCancelRooter.h"
#include "core/task/RequestSender.h"
#include "core/task/TaskType.h"
#include "core/transport/CurlHandlePool.h"
#include "core/transport/NetworkSettings.h"
#include "core/transport/NimbException.h"
#include "core/transport/Request.h"
#include "support/ProxyServers.h"
#include "support/StandInService.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

using test::RecordedRequest;
using test::StandInAnswer;
using test::StandInService;

const std::string kHost = "account.pellora.test";
const std::vector<std::string> kListed{"127.0.0.2", "127.0.0.3", "127.0.0.4", "127.0.0.5", "127.0.0.6"};
const char* const kGatewayPage = "<html><body>502 Bad Gateway</body></html>";

// One performed exchange, as the request dump sees it.
struct Attempt {
    int retryCount;
    std::string url;
    // Where it connected, or for a refused connection where libcurl tried to; "" when it did not get
    // that far.
    std::string remoteIp;
    int curlCode;
};

// The address of libcurl's "Trying 127.0.0.3:443..." line.
std::string triedAddress(const std::string& report) {
    const std::string marker = "Trying ";
    const std::size_t start = report.find(marker);
    if (start == std::string::npos) {
        return std::string();
    }
    const std::size_t begin = start + marker.size();
    return report.substr(begin, report.find(':', begin) - begin);
}

class AttemptRecorder : public ReqResDumper::IDumpHandler {
public:
    void dump(const ReqResDumper::Exchange& exchange) override {
        std::lock_guard<std::mutex> guard(lock_);
        const std::string remote = exchange.address.primaryIp.empty() ? triedAddress(exchange.curlReport)
                                                                      : exchange.address.primaryIp;
        attempts_.push_back({exchange.info.retryCount, exchange.url, remote, exchange.curlCode});
    }
    std::vector<Attempt> attempts() const {
        std::lock_guard<std::mutex> guard(lock_);
        return attempts_;
    }

private:
    mutable std::mutex lock_;
    std::vector<Attempt> attempts_;
};

// Cancels once it has been asked more than `allowed` times.
class CountingCancel : public ICancelRooter {
public:
    explicit CountingCancel(int allowed) : allowed_(allowed) {}
    bool isCanceled() override { return ++asked_ > allowed_; }

private:
    int allowed_;
    int asked_ = 0;
};

std::string joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& part : parts) {
        text += (text.empty() ? "" : ",") + part;
    }
    return text;
}

class RetryOverAddresses : public ::testing::Test {
protected:
    RetryOverAddresses() {
        // The configuration installs the kit's own dump handler when it is first used.
        NimbConfig::instance();
        setNetworkAliveOverride(kNetworkAliveYes);
        setHttpDnsEnabled(true);
        resetAddressLists();
        setDumpHandler(recorder_);
    }
    ~RetryOverAddresses() override {
        setDumpHandler(nullptr);
        setNetworkAliveOverride(kNetworkAliveSystem);
        setHttpDnsEnabled(true);
        resetAddressLists();
        NetworkSettings::instance().setProxy("", 0, "", "", kProxyNone);
        clearCurlHandlePool();
    }

    // The stand-in on some of the listed addresses; the others refuse connections on its port.
    void serveOn(const std::vector<std::string>& addresses) {
        StandInService::Options options;
        options.addresses = addresses;
        service_ = std::make_unique<StandInService>(options);
        service_->route(
            "GET", "/api/ping",
            [](const RecordedRequest&) { return StandInAnswer::json(R"({"pong":"yes"})"); },
            StandInService::Auth::Unsigned);
        service_->route(
            "GET", "/api/gateway",
            [](const RecordedRequest&) { return StandInAnswer::text(502, kGatewayPage, "text/html"); },
            StandInService::Auth::Unsigned);
        service_->route(
            "GET", "/api/denied",
            [](const RecordedRequest&) {
                return StandInAnswer::json(R"({"result":"denied","msg":"not for you"})", 403);
            },
            StandInService::Auth::Unsigned);
    }

    std::string url(const std::string& path) const {
        return "https://" + kHost + ":" + std::to_string(service_->port()) + path;
    }

    std::unique_ptr<Request> get(const std::string& path) const {
        auto request = std::make_unique<Request>("t");
        request->setUrl(url(path));
        request->setGet();
        // Bounds the host name's lookup on a machine whose name server does not answer.
        request->setTimeouts(60, 3);
        return request;
    }

    // A fresh record of attempts. Also puts the recorder back where the kit's configuration, when
    // first used, installed its own dump handler.
    void restartRecording() {
        recorder_ = std::make_shared<AttemptRecorder>();
        setDumpHandler(recorder_);
    }

    std::vector<std::string> remoteIps() const {
        std::vector<std::string> ips;
        for (const Attempt& attempt : recorder_->attempts()) {
            ips.push_back(attempt.remoteIp);
        }
        return ips;
    }

    test::TestDeployment deployment_{{{"tls/ca_bundle", test::TestCa::instance().caFile()},
                                      {"hosts/account", kHost},
                                      {"lists/addresses", joined(kListed)}}};
    std::shared_ptr<AttemptRecorder> recorder_ = std::make_shared<AttemptRecorder>();
    std::unique_ptr<StandInService> service_;
};

TEST_F(RetryOverAddresses, LaterCandidateReachesTheServiceWithTheTlsCheckOn) {
    serveOn({"127.0.0.4"});
    const auto request = get("/api/ping");
    JsonQtDocument json;
    sendCheckedRequest(*request, true, &DefCancelRooter::instance(), json);

    EXPECT_EQ(getJsonString(json.root(), "pong"), "yes");
    ASSERT_EQ(service_->requestCount(), 1u);
    EXPECT_EQ(service_->lastRequest().localAddress, "127.0.0.4");
    EXPECT_EQ(service_->lastRequest().header("Host"), kHost + ":" + std::to_string(service_->port()));

    const std::vector<Attempt> attempts = recorder_->attempts();
    ASSERT_GE(attempts.size(), 3u) << "the host name twice, then addresses until 127.0.0.4";
    std::set<std::string> refused;
    for (std::size_t i = 0; i < attempts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(attempts[i].retryCount, static_cast<int>(i));
        EXPECT_EQ(attempts[i].url, url("/api/ping")) << "the URL keeps the service's name";
        if (i < 2) {
            EXPECT_EQ(attempts[i].remoteIp, "") << "the host name does not resolve";
        } else if (i + 1 < attempts.size()) {
            EXPECT_NE(attempts[i].curlCode, 0);
            EXPECT_NE(attempts[i].remoteIp, "");
            EXPECT_TRUE(refused.insert(attempts[i].remoteIp).second) << "each address once";
        }
    }
    EXPECT_EQ(attempts.back().remoteIp, "127.0.0.4");
    EXPECT_EQ(attempts.back().curlCode, 0);
    EXPECT_EQ(refused.count("127.0.0.4"), 0u);

    // The refused addresses went to the back: the next request starts on the working one.
    restartRecording();
    const auto next = get("/api/ping");
    sendCheckedRequest(*next, true, &DefCancelRooter::instance(), json);
    EXPECT_EQ(remoteIps(), (std::vector<std::string>{"127.0.0.4"}));
}

TEST_F(RetryOverAddresses, PinnedAttemptStillChecksTheServiceName) {
    // The certificate names the address but not the service: a request that named the address in
    // its URL would accept it. A pinned request checks the service's name and fails.
    const auto [cert, key] = test::TestCa::instance().issue({"elsewhere.pellora.invalid"}, {"127.0.0.3"});
    test::TestDeployment single{{{"tls/ca_bundle", test::TestCa::instance().caFile()},
                                 {"hosts/account", kHost},
                                 {"lists/addresses", "127.0.0.3"}}};
    resetAddressLists();
    StandInService::Options options;
    options.addresses = {"127.0.0.3"};
    options.certFile = cert;
    options.keyFile = key;
    service_ = std::make_unique<StandInService>(options);

    const auto request = get("/api/ping");
    JsonQtDocument json;
    // An unmapped transport failure (the certificate) is not retried.
    EXPECT_THROW(sendCheckedRequest(*request, true, nullptr, json), NimbJsonException);
    const std::vector<Attempt> attempts = recorder_->attempts();
    ASSERT_EQ(attempts.size(), 3u);
    EXPECT_EQ(attempts.back().remoteIp, "127.0.0.3");
    EXPECT_EQ(attempts.back().curlCode, CURLE_PEER_FAILED_VERIFICATION);
    EXPECT_EQ(service_->requestCount(), 0u) << "nothing was sent over the unchecked connection";
}

TEST_F(RetryOverAddresses, AttemptsAreCountedPerCandidate) {
    // Every address answers a gateway's error page, which is worth another attempt.
    serveOn(kListed);
    const struct {
        const char* name;
        bool useIpList;
        std::size_t attempts;
        std::size_t served;
    } cases[] = {
        {"plain request: the host name twice and one address", false, 3, 1},
        {"with the address list: the host name twice and five addresses", true, 7, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetAddressLists();
        service_->clearRequests();
        restartRecording();
        const auto request = get("/api/gateway");
        JsonQtDocument json;
        try {
            sendCheckedRequest(*request, c.useIpList, nullptr, json);
            ADD_FAILURE() << "nothing thrown";
        } catch (const NimbHtmlException& e) {
            EXPECT_EQ(e.getCode(), 502) << "the last attempt's failure";
            EXPECT_EQ(std::string(e.what()), kGatewayPage);
        }
        EXPECT_EQ(recorder_->attempts().size(), c.attempts);
        EXPECT_EQ(request->getInfo().retryCount, static_cast<int>(c.attempts) - 1);
        EXPECT_EQ(service_->requestCount(), c.served);
        std::set<std::string> hit;
        for (const RecordedRequest& r : service_->requests()) {
            hit.insert(r.localAddress);
        }
        EXPECT_EQ(hit.size(), c.served) << "no address twice";
    }
}

TEST_F(RetryOverAddresses, ServiceErrorIsNotRetried) {
    serveOn(kListed);
    const auto request = get("/api/denied");
    JsonQtDocument json;
    try {
        sendCheckedRequest(*request, true, nullptr, json);
        ADD_FAILURE() << "nothing thrown";
    } catch (const NimbResultException& e) {
        EXPECT_EQ(e.getCode(), 403);
        EXPECT_STREQ(e.getResult(), "denied");
        EXPECT_EQ(std::string(e.what()), "not for you");
    }
    EXPECT_EQ(recorder_->attempts().size(), 3u) << "the host name twice, then the first address only";
    EXPECT_EQ(service_->requestCount(), 1u);
}

TEST_F(RetryOverAddresses, CancellationBetweenAttemptsEndsWithTheLastFailure) {
    serveOn(kListed);
    // Asked before the first attempt and after each failure: the third failure is the last.
    CountingCancel cancel(3);
    const auto request = get("/api/gateway");
    JsonQtDocument json;
    EXPECT_THROW(sendCheckedRequest(*request, true, &cancel, json), NimbHtmlException);
    EXPECT_EQ(recorder_->attempts().size(), 3u);
    EXPECT_EQ(service_->requestCount(), 1u);

    // Cancelled before anything was sent.
    CountingCancel already(0);
    try {
        sendCheckedRequest(*request, true, &already, json);
        ADD_FAILURE() << "nothing thrown";
    } catch (const NimbException& e) {
        EXPECT_EQ(std::string(e.what()), "retry strategy failed");
        EXPECT_EQ(e.getCode(), 0);
    }
    EXPECT_EQ(recorder_->attempts().size(), 3u);
}

TEST_F(RetryOverAddresses, ListsSwitchedOffTryTheHostNameTwice) {
    serveOn(kListed);
    setHttpDnsEnabled(false);
    for (bool useIpList : {false, true}) {
        SCOPED_TRACE(useIpList);
        restartRecording();
        const auto request = get("/api/ping");
        JsonQtDocument json;
        try {
            sendCheckedRequest(*request, useIpList, nullptr, json);
            ADD_FAILURE() << "nothing thrown";
        } catch (const NimbHttpException& e) {
            EXPECT_TRUE(e.isConnectException() || e.isSocketTimeout()) << e.what();
        }
        EXPECT_EQ(remoteIps(), (std::vector<std::string>{"", ""}));
        EXPECT_EQ(request->getTransfer().getConnectAddress(), "");
    }
    EXPECT_EQ(service_->requestCount(), 0u);
}

TEST_F(RetryOverAddresses, ThroughAProxyEveryAddressIsPinned) {
    // A proxy that cannot start fails the test, naming it.
    const auto proxy = std::make_unique<test::HttpProxyServer>();
    serveOn({"127.0.0.5"});
    NetworkSettings::instance().setProxy("127.0.0.1", proxy->port(), "", "", kProxyHttp);
    const auto request = get("/api/ping");
    JsonQtDocument json;
    sendCheckedRequest(*request, true, nullptr, json);

    EXPECT_EQ(getJsonString(json.root(), "pong"), "yes");
    EXPECT_EQ(service_->lastRequest().localAddress, "127.0.0.5");
    EXPECT_EQ(request->getTransfer().getConnectAddress(), "127.0.0.5");
    EXPECT_FALSE(request->getTransfer().getDnsCacheOff()) << "the hook was not used";
    const std::string port = std::to_string(service_->port());
    EXPECT_NE(proxy->log().find("CONNECT 127.0.0.5:" + port), std::string::npos) << proxy->log();
}

// The request tasks and the synchronous sends go through the same attempts.
class RetryClient : public ApiSignRequest {
public:
    explicit RetryClient(std::string server) : ApiSignRequest(kTaskAccount), server_(std::move(server)) {}
    std::string getServer() override { return server_; }

private:
    std::string server_;
};

class HostCallback : public INimbCallbackVoid {
public:
    explicit HostCallback(int allowed) : cancel_(allowed) {}
    bool isCanceled() override { return cancel_.isCanceled(); }
    void onSuccessed() override { ++successes; }
    void onFailed(int c, const std::string& r, const std::string& m) override {
        code = c;
        result = r;
        message = m;
        ++failures;
    }

    int successes = 0;
    int failures = 0;
    int code = -1;
    std::string result;
    std::string message;

private:
    CountingCancel cancel_;
};

TEST_F(RetryOverAddresses, TasksAndSynchronousSendsRetryToo) {
    serveOn(kListed);
    RetryClient client("https://" + kHost + ":" + std::to_string(service_->port()));

    std::unique_ptr<SignReqBuilder> builder = client.createBuilder(SignReqBuilder::kGet, nullptr);
    builder->appendPath("/api/ping");
    std::unique_ptr<SignReqBuilder> gateway = client.createBuilder(SignReqBuilder::kGet, nullptr);
    gateway->appendPath("/api/gateway");
    restartRecording();
    JsonQtDocument json;
    client.sendSync(*builder, true, &DefCancelRooter::instance(), json);
    EXPECT_EQ(getJsonString(json.root(), "pong"), "yes");
    EXPECT_EQ(remoteIps().size(), 3u) << "the host name twice, then the first address";

    // A task whose caller cancels after the third failure: that failure reaches onFailed. The task
    // asks once before it runs, the executor before the first attempt and after each failure.
    resetAddressLists();
    restartRecording();
    auto host = std::make_shared<HostCallback>(4);
    auto adapter = std::make_unique<ApiTaskResultVoid>(host);
    adapter->setTaskAsync(false);
    client.submitRequest(*gateway, true, std::move(adapter));
    EXPECT_EQ(host->successes, 0);
    EXPECT_EQ(host->failures, 1);
    EXPECT_EQ(recorder_->attempts().size(), 3u);
    EXPECT_EQ(host->code, 502);
    EXPECT_EQ(host->result, "");
    EXPECT_EQ(host->message, kGatewayPage);
}

}  // namespace
}  // namespace pellora
