/*
 * Checks when a sign-in task fires a login event, and what becomes of a usage event after it was
 * delivered or has failed. The shared sender works with a platform id that is refused, so an
 * attempt to send leaves one fixed block in the log, and the tests count these blocks instead of
 * requests. A SignInTask runs work supplied by the test, reports to a HostCallback through the
 * real adapter, and carries the collect flags that decide whether an event is tried. The sender,
 * its switch and its resend queue outlive a single test, so the fixture resets them before each
 * one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "core/logging/LogSettings.h"
#include "core/task/ApiTaskResultVoid.h"
#include "core/task/NimbTask.h"
#include "core/task/NimbTaskEcho.h"
#include "core/task/TaskType.h"
#include "core/transport/NimbException.h"
#include "pellora/NimbInfoCollectBase.h"
#include "pellora/NimbInfoCollectCallback.h"
#include "pellora/NimbInfoCollectTaskResultVoid.h"
#include "support/FakeNimbContext.h"
#include "support/LogCapture.h"

namespace pellora {
namespace {

using Failure = std::tuple<int, std::string, std::string>;

// Compared for equality with whole blocks, so a block with another task id or an additional line
// is not counted.
const char kSenderFailureBlock[] =
    "-->task [-1](task_infocollect)\n"
    "App Platform UID is NOT valid, please correct implement INimbContext::getAppPlatformUId()\n"
    "<--task [-1](task_infocollect)\n\n";

// This program's client has an invalid platform id, so every attempt to send an event shows up as
// the sender's failure block instead of a request.
NimbInfoCollectBase& unsendableSender() {
    // Both statics are made on the first call and last until the program ends, so the refused id
    // stays in force from the first SetUp on.
    static const std::shared_ptr<test::FakeNimbContext> context = [] {
        auto invalid = std::make_shared<test::FakeNimbContext>();
        // Differs from the valid pc-suite in letter case alone, which is enough for a refusal.
        invalid->appPlatformUId = "Pc-Suite";
        return invalid;
    }();
    static test::ContextScope scope(context);
    return NimbInfoCollectBase::instance();
}

class HostCallback : public INimbCallbackVoid {
public:
    bool isCanceled() override { return canceled; }
    void onSuccessed() override { ++successes; }
    // Each call adds an entry, so a failure reported twice shows up as a second element instead of
    // overwriting the first.
    void onFailed(int code, const std::string& result, const std::string& message) override {
        failures.emplace_back(code, result, message);
    }

    bool canceled = false;
    int successes = 0;
    std::vector<Failure> failures;
};

// A sign-in-like task: its work is the test's, its echo the real one.
class SignInTask : public NimbTask {
public:
    static std::unique_ptr<SignInTask> make(const std::shared_ptr<HostCallback>& host,
                                            std::function<void()> work, int collectFlags) {
        auto adapter = std::make_unique<ApiTaskResultVoid>(host);
        // The plain pointer must be taken before the move below, which leaves adapter null.
        ApiTaskResultVoid* listener = adapter.get();
        // The constructor is private, so std::make_unique could not call it from outside the
        // class.
        std::unique_ptr<SignInTask> task(new SignInTask(std::move(adapter), listener, std::move(work)));
        task->setCollectFlags(collectFlags);
        return task;
    }

protected:
    void doRun() override {
        // Work signals failure by throwing. The success call below is then skipped, and the
        // exception leaves doRun for the base class to turn into the host's failure.
        work_();
        listener_->onSuccessed(JsonQtValue());
    }

private:
    SignInTask(std::unique_ptr<ApiTaskResultVoid> adapter, ApiTaskResultVoid* listener,
               std::function<void()> work)
        : NimbTask(kTaskAccount, std::move(adapter), listener, std::make_unique<NimbTaskEcho>()),
          listener_(listener),
          work_(std::move(work)) {}

    // Not owned: it points at the adapter whose ownership went to NimbTask.
    ApiTaskResultVoid* listener_;
    std::function<void()> work_;
};

class LoginEventsTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsendableSender().setSend(true);
        // Events queued by an earlier test are still in the shared sender and would distort the
        // queue counts, so they are taken out first.
        NimbInfoCollectBean drained;
        while (unsendableSender().takeCollect(drained)) {
        }
        setLogThreshold(1);
    }
    void TearDown() override {
        // One test switches sending off on the shared sender. Without this the switch would stay
        // off for other code in the same process.
        unsendableSender().setSend(true);
        setLogThreshold(1);
    }

    // Counts over everything captured so far in this test, so a caller with several steps has to
    // compare two readings.
    size_t senderFailures() {
        EXPECT_TRUE(log_.sync());
        size_t count = 0;
        for (const std::string& block : log_.blocks()) {
            count += block == kSenderFailureBlock ? 1 : 0;
        }
        return count;
    }

    test::LogCapture log_;
};

TEST_F(LoginEventsTest, SignInOutcomeFiresItsEventWithoutChangingTheOutcome) {
    const std::function<void()> succeed = [] {};
    const std::function<void()> refuse = [] {
        throw NimbResultException("userNotExist", "no such user", 403);
    };
    const std::function<void()> unreachable = [] {
        throw NimbHttpException(NimbHttpException::kConnectFailure, 7, 0, "Couldn't connect to server");
    };
    const std::function<void()> strategy = [] { throw NimbException("retry strategy failed"); };
    const std::function<void()> broken = [] { throw std::runtime_error("bad answer"); };
    struct Case {
        const char* name;
        const std::function<void()>* work;
        int flags;
        bool canceled;
        bool fires;
        Failure failure;  // code -1: the host hears of success
    };
    // Besides -1 for success, code -2 marks the cancelled case, in which the host hears neither
    // success nor failure.
    const Failure ok(-1, "", "");
    // Flags 9 are 0x1 | 0x8, and either bit alone is enough for a success to fire. The mix 0x2 |
    // 0x4 | 0x10 is 0x16 and holds neither, so nothing fires. Flags affect the event alone: the
    // refused task gives the host the same failure with 9 and with 0.
    const std::vector<Case> cases = {
        {"success, sign-in flags", &succeed, 9, false, true, ok},
        {"success, bit 0x1", &succeed, 0x1, false, true, ok},
        {"success, bit 0x8", &succeed, 0x8, false, true, ok},
        {"success, other bits", &succeed, 0x2 | 0x4 | 0x10, false, false, ok},
        {"success, no flags", &succeed, 0, false, false, ok},
        {"refused", &refuse, 9, false, true, Failure(403, "userNotExist", "no such user")},
        {"refused, no flags", &refuse, 0, false, false, Failure(403, "userNotExist", "no such user")},
        {"unreachable", &unreachable, 9, false, true, Failure(0, "", "Couldn't connect to server")},
        {"kit exception", &strategy, 9, false, true, Failure(0, "", "retry strategy failed")},
        // Neither a kit exception nor a success: no login event.
        {"standard exception", &broken, 9, false, false, Failure(0, "error", "bad answer")},
        {"cancelled", &succeed, 9, true, false, Failure(-2, "", "")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared by all rows, so the count before the run is needed to find this row's
        // own block.
        const size_t before = senderFailures();
        auto host = std::make_shared<HostCallback>();
        host->canceled = c.canceled;
        std::unique_ptr<SignInTask> task = SignInTask::make(host, *c.work, c.flags);
        // The task's id tells its block from those of earlier rows and from the sender's block,
        // which has id -1.
        const std::string taskBlock = "-->task [" + std::to_string(task->getTaskId()) + "](task_account)";
        EXPECT_NO_THROW(task->run());

        const int code = std::get<0>(c.failure);
        EXPECT_EQ(host->successes, code == -1 ? 1 : 0);
        if (code >= 0) {
            // Stops here on a wrong count, since the next line reads element 0.
            ASSERT_EQ(host->failures.size(), 1u);
            EXPECT_EQ(host->failures[0], c.failure);
        } else {
            EXPECT_TRUE(host->failures.empty());
        }
        EXPECT_EQ(senderFailures() - before, c.fires ? 1u : 0u);
        if (code == -1) {
            EXPECT_EQ(log_.blockContaining(taskBlock), "") << "a successful sign-in logs no failure";
        }
        EXPECT_EQ(log_.blockContaining(taskBlock).find("App Platform UID"), std::string::npos)
            << "the sender's line stays out of the task's block";
    }
}

TEST_F(LoginEventsTest, SendingOffSilencesTheLoginEvents) {
    unsendableSender().setSend(false);
    for (const bool fail : {false, true}) {
        auto host = std::make_shared<HostCallback>();
        // Flags 9 would fire an event for both outcomes, so silence here comes from the switch.
        auto task = SignInTask::make(
            host, [fail] { fail ? throw NimbResultException("userNotExist", "m", 403) : void(); }, 9);
        EXPECT_NO_THROW(task->run());
    }
    EXPECT_EQ(senderFailures(), 0u);
    EXPECT_TRUE(unsendableSender().isCollectEmpty());
}

TEST_F(LoginEventsTest, FailedEventRequestIsQueuedForAResend) {
    NimbInfoCollectTaskResultVoid listener(std::make_unique<NimbInfoCollectCallback>(
        "public_pellora_login_success", std::vector<std::string>{"12"}));
    EXPECT_FALSE(listener.isCanceled());
    listener.onFailed(500, "serverBusy", "busy");
    listener.onFailed(0, "", "");
    EXPECT_EQ(unsendableSender().collectCount(), 2u) << "every failure queues, whatever its code";
    // Both queued events are alike, so it does not matter which of the two is taken.
    const NimbInfoCollectBean bean = unsendableSender().popCollect();
    EXPECT_EQ(bean.event, "public_pellora_login_success");
    EXPECT_EQ(bean.fields, std::vector<std::string>{"12"});
    EXPECT_EQ(senderFailures(), 0u) << "a failure sends nothing";
}

TEST_F(LoginEventsTest, DeliveredEventResendsTheNewestQueuedOne) {
    NimbInfoCollectCallback callback("delivered", {});

    // Empty queue: nothing is taken, so nothing is sent (which here would throw).
    EXPECT_NO_THROW(callback.onSuccessed());
    EXPECT_EQ(senderFailures(), 0u);

    // With "older" below "newest", one delivery takes "newest", and its refused attempt adds one
    // block. "older" stays as the single event in the queue, so one delivery triggers one resend,
    // not a run through the queue.
    unsendableSender().pushCollect(NimbInfoCollectBean("older", {"1"}));
    unsendableSender().pushCollect(NimbInfoCollectBean("newest", {"2"}));
    // The attempt to send reaches the sender, which refuses this program's platform id and drops
    // the event without troubling the delivered event's task.
    EXPECT_NO_THROW(callback.onSuccessed());
    EXPECT_EQ(senderFailures(), 1u);
    EXPECT_EQ(unsendableSender().collectCount(), 1u);
    EXPECT_EQ(unsendableSender().popCollect().event, "older");
}

}  // namespace
}  // namespace pellora
