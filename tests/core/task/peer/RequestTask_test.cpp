/*
 * Sends signed requests through ApiSignRequest to a local HTTPS service and follows each answer
 * back to the host callback. The adapter's async flag decides whether the callback runs on the
 * submitting thread before submit returns or on a pool thread later. Most tests submit
 * synchronously so that they can count answers and requests at once. The fixture registers the
 * session's key pair with the service, which checks the signatures, and starts the pools again
 * after each test.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "core/json/JsonGetters.h"
#include "core/json/JsonQtDocument.h"
#include "core/sign/SignReqBuilder.h"
#include "core/task/ApiSignRequest.h"
#include "core/task/ApiTaskResultFromJson.h"
#include "core/task/ApiTaskResultVoid.h"
#include "core/task/PoolThread.h"
#include "core/task/TaskPoolRegistry.h"
#include "core/task/TaskType.h"
#include "core/transport/NimbException.h"
#include "pellora/Session.h"
#include "support/StandInService.h"
#include "support/TestCa.h"
#include "support/TestDeployment.h"

namespace pellora {
namespace {

using namespace std::chrono_literals;
using test::RecordedRequest;
using test::StandInAnswer;
using test::StandInService;
using Failure = std::tuple<int, std::string, std::string>;

// The smallest record an answer can hold: an answer without a string "name" is a failure.
struct Item {
    std::string name;
    static Item fromJsonObject(const JsonQtValue& json) { return Item{getJsonString(json, "name")}; }
};

// A host callback that records the outcome and the thread it arrived on.
class HostCallback : public INimbCallback<Item> {
public:
    // Read without the lock, so a test must set canceled before it submits.
    bool isCanceled() override { return canceled; }
    // Passing an empty Failure clears what an earlier answer left, just as onFailed clears the
    // item.
    void onSuccessed(const Item& item) override { record(item.name, Failure()); }
    void onFailed(int code, const std::string& result, const std::string& message) override {
        record(std::string(), Failure(code, result, message));
    }

    // Returns false after 20 seconds without an answer, so a lost callback fails the test and does
    // not hang it. The condition is checked before waiting, so an answer that came earlier is not
    // missed.
    bool waitForAnswer() {
        std::unique_lock<std::mutex> lock(lock_);
        return changed_.wait_for(lock, 20s, [&] { return answers_ > 0; });
    }
    int answers() {
        std::lock_guard<std::mutex> guard(lock_);
        return answers_;
    }

    // The result fields below are public and have no lock of their own. Tests read them after
    // waitForAnswer or answers has seen the count, because both take the lock under which record
    // wrote them.
    bool canceled = false;
    std::string item;
    Failure failure;
    std::thread::id thread;
    bool onPoolThread = false;

private:
    // The fields and the count change under one lock, so whoever sees the new count also sees the
    // complete outcome.
    void record(const std::string& name, const Failure& result) {
        std::lock_guard<std::mutex> guard(lock_);
        item = name;
        failure = result;
        thread = std::this_thread::get_id();
        onPoolThread = isKitPoolThread();
        ++answers_;
        changed_.notify_all();
    }

    std::mutex lock_;
    std::condition_variable changed_;
    int answers_ = 0;
};

// A client that adds only its server address, so a test can point it at the service or at a port
// where nothing answers.
class TestClient : public ApiSignRequest {
public:
    explicit TestClient(std::string server) : ApiSignRequest(kTaskDovi), server_(std::move(server)) {}
    std::string getServer() override { return server_; }

private:
    std::string server_;
};

// submit takes this session's address as its default, so a test that does not name a session sends
// a signed request.
const Session kSession("session-access-id-42", "session-secret", "sid-1", "user-1");

class RequestTaskTest : public ::testing::Test {
protected:
    RequestTaskTest() {
        // The service must know the same pair the client signs with, or its signature check would
        // fail.
        service_.addKeyPair(kSession.getKeyPair().getAccessId(), kSession.getKeyPair().getSecretKey());
        service_.route("GET", "/api/items/1", [](const RecordedRequest&) {
            return StandInAnswer::json(R"({"name":"report.docx"})");
        });
        // An error answer: the status 404, "result" and "msg" come back as the three values of
        // onFailed.
        service_.route("GET", "/api/items/2", [](const RecordedRequest&) {
            return StandInAnswer::json(R"({"result":"fileNotExists","msg":"no such file"})", 404);
        });
        // The only route marked as unsigned; it serves the test that sends without a session.
        service_.route(
            "GET", "/api/open",
            [](const RecordedRequest&) { return StandInAnswer::json(R"({"name":"open"})"); },
            StandInService::Auth::Unsigned);
    }
    // One test shuts the pools down and could stop at an ASSERT before it resumes them, and the
    // registry is shared with the tests that follow.
    ~RequestTaskTest() override { TaskPoolRegistry::instance().resume(); }

    std::unique_ptr<ApiTaskResultFromJson<Item>> adapter(const std::shared_ptr<HostCallback>& host,
                                                         bool async) {
        auto result = std::make_unique<ApiTaskResultFromJson<Item>>(host);
        // The flag must be set before submit, which takes the adapter over.
        result->setTaskAsync(async);
        return result;
    }

    // The builder is passed by reference and ends with this function, while the adapter moves to
    // the client. An asynchronous request can therefore still be running when the builder is gone.
    void submit(const std::string& path, const std::shared_ptr<HostCallback>& host, bool async,
                const Session* session = &kSession) {
        std::unique_ptr<SignReqBuilder> builder = client_.createBuilder(SignReqBuilder::kGet, session);
        builder->appendPath(path);
        client_.submit(*builder, adapter(host, async));
    }

    // Members are built in this order and destroyed in reverse: the test CA is in place before the
    // service starts, and client_ needs the URL of a service that already exists.
    test::TestDeployment deployment_{{{"tls/ca_bundle", test::TestCa::instance().caFile()}}};
    StandInService service_;
    TestClient client_{service_.url()};
};

TEST_F(RequestTaskTest, SynchronousListenerIsAnsweredBeforeSubmitReturns) {
    auto host = std::make_shared<HostCallback>();
    submit("/api/items/1", host, false);
    // No waiting here: the answer must already be there when submit returns.
    ASSERT_EQ(host->answers(), 1);
    EXPECT_EQ(host->item, "report.docx");
    EXPECT_EQ(host->thread, std::this_thread::get_id());
    EXPECT_FALSE(host->onPoolThread);
    EXPECT_EQ(service_.lastRequest().checkFailure, "") << "signed with the session's key pair";
}

TEST_F(RequestTaskTest, AsynchronousListenerIsAnsweredOnAPoolThread) {
    auto host = std::make_shared<HostCallback>();
    submit("/api/items/1", host, true);
    // The wait is needed because submit may return before the pool thread has answered.
    ASSERT_TRUE(host->waitForAnswer());
    EXPECT_EQ(host->item, "report.docx");
    EXPECT_NE(host->thread, std::this_thread::get_id());
    EXPECT_TRUE(host->onPoolThread);
}

TEST_F(RequestTaskTest, FailuresReachOnFailedWithTheExceptionsValues) {
    auto host = std::make_shared<HostCallback>();
    submit("/api/items/2", host, false);
    ASSERT_EQ(host->answers(), 1);
    EXPECT_EQ(host->failure, Failure(404, "fileNotExists", "no such file"));

    // Nothing listens on this port: a transport failure, code 0.
    TestClient closed("https://127.0.0.1:1");
    auto refused = std::make_shared<HostCallback>();
    std::unique_ptr<SignReqBuilder> builder = closed.createBuilder(SignReqBuilder::kGet, &kSession);
    builder->appendPath("/api/items/1");
    closed.submit(*builder, adapter(refused, false));
    ASSERT_EQ(refused->answers(), 1);
    EXPECT_EQ(std::get<0>(refused->failure), 0);
    // The message only has to be non-empty; its wording is left open.
    EXPECT_NE(std::get<2>(refused->failure), "");
}

TEST_F(RequestTaskTest, AnswerThatIsNotTheRecordReachesOnFailedWithItsJson) {
    // The service answers with success, so the failure arises when the record is parsed and
    // carries 200, not an error status.
    service_.route("GET", "/api/items/3", [](const RecordedRequest&) { return StandInAnswer::json("{}"); });
    auto host = std::make_shared<HostCallback>();
    submit("/api/items/3", host, false);
    ASSERT_EQ(host->answers(), 1);
    EXPECT_EQ(host->failure, Failure(200, "", "{}"));
}

TEST_F(RequestTaskTest, CancelledOrStoppedTaskSendsNothingAndAnswersNothing) {
    auto host = std::make_shared<HostCallback>();
    host->canceled = true;
    submit("/api/items/1", host, false);
    EXPECT_EQ(host->answers(), 0);

    TaskPoolRegistry::instance().shutdown();
    auto stopped = std::make_shared<HostCallback>();
    submit("/api/items/1", stopped, false);
    EXPECT_EQ(stopped->answers(), 0);
    // Checked after both attempts, so it shows that neither the cancelled nor the stopped task
    // reached the service.
    EXPECT_EQ(service_.requestCount(), 0u);

    TaskPoolRegistry::instance().resume();
    // The same host and path now succeed, which shows that it was the stopped state that held the
    // request back.
    submit("/api/items/1", stopped, false);
    EXPECT_EQ(stopped->answers(), 1);
    EXPECT_EQ(service_.requestCount(), 1u);
}

TEST_F(RequestTaskTest, ReleasedCallbackGetsNothingWhileTheRequestStillGoesOut) {
    auto host = std::make_shared<HostCallback>();
    std::weak_ptr<HostCallback> watch = host;
    // Built by hand, without submit(), because the host has to be released between making the
    // adapter and sending the request.
    auto result = adapter(host, false);
    host.reset();
    ASSERT_TRUE(watch.expired());
    std::unique_ptr<SignReqBuilder> builder = client_.createBuilder(SignReqBuilder::kGet, &kSession);
    builder->appendPath("/api/items/1");
    EXPECT_NO_THROW(client_.submit(*builder, std::move(result)));
    EXPECT_EQ(service_.requestCount(), 1u);
}

TEST_F(RequestTaskTest, RequestWithoutASessionIsNotSigned) {
    auto host = std::make_shared<HostCallback>();
    submit("/api/open", host, false, nullptr);
    ASSERT_EQ(host->answers(), 1);
    EXPECT_EQ(host->item, "open");
    // A null session leaves the Authorization header out altogether.
    EXPECT_FALSE(service_.lastRequest().hasHeader("Authorization"));
}

TEST_F(RequestTaskTest, SendSyncFillsTheAnswerOrThrows) {
    std::unique_ptr<SignReqBuilder> builder = client_.createBuilder(SignReqBuilder::kGet, &kSession);
    builder->appendPath("/api/items/1");
    JsonQtDocument json;
    // No adapter takes part here: the answer is written into json, and a failure reaches the
    // caller as an exception.
    client_.sendSyncDefault(*builder, json);
    EXPECT_EQ(getJsonString(json.root(), "name"), "report.docx");

    std::unique_ptr<SignReqBuilder> failing = client_.createBuilder(SignReqBuilder::kGet, &kSession);
    failing->appendPath("/api/items/2");
    JsonQtDocument ignored;
    // A try block is used because the exception's code and result are checked as well as its type.
    // FAIL covers the case where nothing is thrown.
    try {
        client_.sendSyncDefault(*failing, ignored);
        FAIL() << "a service error must throw";
    } catch (const NimbResultException& e) {
        EXPECT_EQ(e.getCode(), 404);
        EXPECT_STREQ(e.getResult(), "fileNotExists");
    }
}

}  // namespace
}  // namespace pellora
