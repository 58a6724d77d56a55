#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/config/NimbConfig.h"
#include "core/sign/SignReqBuilder.h"
#include "core/task/ApiSignRequest.h"
#include "core/task/ApiTaskResultVoid.h"
#include "core/task/NimbTask.h"
#include "core/task/TaskType.h"
#include "core/transport/Request.h"
#include "core/usage/peer/UsagePeer.h"
#include "support/SuiteStart.h"

namespace pellora {
namespace {

using namespace std::chrono_literals;
using test::StandInAnswer;
using test::StandInFault;
using test::UsageEvent;
using test::UsagePeer;
using Fields = std::vector<std::string>;
using Failure = std::tuple<int, std::string, std::string>;

// Keeps each outcome for the test to read after signIn() returns. There is no lock, because the
// calls come on the test's own thread.
class HostCallback : public INimbCallbackVoid {
public:
    bool isCanceled() override { return false; }
    void onSuccessed() override { ++successes; }
    void onFailed(int code, const std::string& result, const std::string& message) override {
        failures.emplace_back(code, result, message);
    }

    int successes = 0;
    std::vector<Failure> failures;
};

class AccountClient : public ApiSignRequest {
public:
    explicit AccountClient(std::string server) : ApiSignRequest(kTaskAccount), server_(std::move(server)) {}
    std::string getServer() override { return server_; }

private:
    std::string server_;
};

// A loopback port on which nobody listens.
int closedPort() {
    // The port in address is zero, so bind() lets the system choose a free one and getsockname()
    // tells which. The socket never listens, so a connect to that port is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// 150 letters, of which the first 100 are all 'm': a cut at exactly 100 leaves no 'n', and a cut
// one later would show one.
const std::string kLongMessage = std::string(100, 'm') + std::string(50, 'n');

class LoginEventsAtServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { start_.run(addRoutes); }

    // Throws when the stand-in did not start; every test then fails on it.
    static void addRoutes() {
        test::StandInService& service = UsagePeer::instance().service();
        service.route(
            "POST", "/api/signin",
            [](const test::RecordedRequest&) { return StandInAnswer::json(R"({"ok":1})"); },
            test::StandInService::Auth::Unsigned);
        service.route(
            "POST", "/api/signin/refused",
            [](const test::RecordedRequest&) {
                return StandInAnswer::json(R"({"result":"userNotExist","msg":")" + kLongMessage + R"("})",
                                           403);
            },
            test::StandInService::Auth::Unsigned);
    }
    void SetUp() override {
        ASSERT_TRUE(start_.started());
        NimbConfig::instance().setInfoCollectEnabled(true);
        peer_.clear();
    }

    // Signs in the way the account API does: collect flags 9, here on the calling thread.
    std::shared_ptr<HostCallback> signIn(const std::string& server, const std::string& path) {
        auto host = std::make_shared<HostCallback>();
        AccountClient client(server);
        std::unique_ptr<SignReqBuilder> builder = client.createBuilder(SignReqBuilder::kPost, nullptr);
        builder->appendPath(path);
        builder->addJson("account", std::string("someone"));
        auto adapter = std::make_unique<ApiTaskResultVoid>(host);
        adapter->setTaskAsync(false);
        // Read before the move below: afterwards adapter is null, while dispatchTask() still needs
        // the object's address.
        const ApiSignRequest::Listener* listener = adapter.get();
        std::unique_ptr<NimbTask> task = client.createTask(builder->build(), false, std::move(adapter));
        task->setCollectFlags(9);
        client.dispatchTask(std::move(task), listener);
        return host;
    }

    // Waits for the first event, then for the task pools to go idle, so that a second, unwanted
    // event is counted and not missed. On a time-out the empty event makes the caller's check of
    // the field count fail too.
    UsageEvent onlyEvent() {
        if (!peer_.waitForEvents(1)) {
            ADD_FAILURE() << "no usage event";
            return UsageEvent();
        }
        // Nothing more is on its way.
        EXPECT_TRUE(TaskPoolRegistry::instance().waitForIdle(20s));
        EXPECT_EQ(peer_.eventCount(), 1u);
        return peer_.events().front();
    }

    inline static test::SuiteStart start_;
    UsagePeer& peer_ = UsagePeer::instance();
};

TEST_F(LoginEventsAtServerTest, SuccessReportsTheTimeSinceTheTaskBegan) {
    // The server holds its answer for 400 ms, which gives the reported time a known floor. The
    // ceiling of 60000 ms rules out a wall-clock reading sent in place of a difference.
    peer_.service().queueFault("POST", "/api/signin", StandInFault::stallFor(400ms));
    const auto host = signIn(peer_.service().url(), "/api/signin");
    EXPECT_EQ(host->successes, 1);
    EXPECT_TRUE(host->failures.empty());

    const UsageEvent event = onlyEvent();
    EXPECT_EQ(event.event, "public_pellora_login_success");
    ASSERT_EQ(event.fields.size(), 1u);
    EXPECT_GE(std::stoll(event.fields[0]), 400);
    EXPECT_LT(std::stoll(event.fields[0]), 60000);
}

TEST_F(LoginEventsAtServerTest, RefusalReportsElapsedClassCodeAndDetail) {
    const auto host = signIn(peer_.service().url(), "/api/signin/refused");
    ASSERT_EQ(host->failures.size(), 1u);
    EXPECT_EQ(host->failures[0], Failure(403, "userNotExist", kLongMessage))
        << "the host hears the whole message";

    const UsageEvent event = onlyEvent();
    EXPECT_EQ(event.event, "public_pellora_login_fail");
    ASSERT_EQ(event.fields.size(), 4u);
    EXPECT_GE(std::stoll(event.fields[0]), 0);
    // The elapsed time differs from run to run and is checked alone above; the other three compare
    // exactly. Of the 150-letter message the event carries the first 100.
    EXPECT_EQ(Fields(event.fields.begin() + 1, event.fields.end()),
              (Fields{"userNotExist", "403", kLongMessage.substr(0, 100)}));
}

TEST_F(LoginEventsAtServerTest, UnreachableServerReportsAConnectFailure) {
    const auto host = signIn("https://127.0.0.1:" + std::to_string(closedPort()), "/api/signin");
    ASSERT_EQ(host->failures.size(), 1u);
    EXPECT_EQ(std::get<0>(host->failures[0]), 0);

    const UsageEvent event = onlyEvent();
    EXPECT_EQ(event.event, "public_pellora_login_fail");
    ASSERT_EQ(event.fields.size(), 4u);
    EXPECT_EQ(event.fields[1], "connect_exception");
    EXPECT_EQ(event.fields[2], "0");
    // The wording comes from the transport, so the test takes it from what the host heard and
    // applies the same cut at 100.
    EXPECT_EQ(event.fields[3], std::get<2>(host->failures[0]).substr(0, 100));
}

}  // namespace
}  // namespace pellora
