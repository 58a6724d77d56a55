/*
 * Runs tasks on the calling thread and checks the two things a run leaves behind: the calls on the
 * host callback and the block in the log. Each task is given a small work function, and whatever
 * that function throws has to come out as one onFailed call with matching values. A task that is
 * cancelled, or started while the pools are stopped, skips its work and calls nothing. The log
 * threshold and the pool registry are shared by the whole process, so the fixture sets them back
 * after each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/logging/LogSettings.h"
#include "core/logging/TaskLog.h"
#include "core/task/ApiTaskResultVoid.h"
#include "core/task/NimbTask.h"
#include "core/task/NimbTaskEcho.h"
#include "core/task/TaskPoolRegistry.h"
#include "core/task/TaskType.h"
#include "core/transport/NimbException.h"
#include "support/LogCapture.h"
#include "support/RecordingCallback.h"

namespace pellora {
namespace {

using test::Failure;
using HostCallback = test::RecordingVoidCallback;

// A task whose work the test gives; it answers through an adapter that is also its cancel source,
// as every client's task does.
class WorkTask : public NimbTask {
public:
    // One adapter serves as cancel source and listener. The raw pointer is taken before the move,
    // because the unique_ptr is empty afterwards.
    static std::unique_ptr<WorkTask> make(int type, const std::shared_ptr<HostCallback>& host,
                                          std::function<void()> work) {
        auto adapter = std::make_unique<ApiTaskResultVoid>(host);
        ApiTaskResultVoid* listener = adapter.get();
        // The constructor is private, so std::make_unique could not call it.
        return std::unique_ptr<WorkTask>(new WorkTask(type, std::move(adapter), listener, std::move(work)));
    }

    // Counts entries into doRun before the work starts, so work that throws still counts as one
    // run, and 0 means that run() never got that far.
    int workRuns = 0;

protected:
    // When work_ throws, the onSuccessed call is skipped and the exception goes to run(). An
    // exception from the host's onSuccessed leaves by the same way.
    void doRun() override {
        ++workRuns;
        work_();
        listener_->onSuccessed(JsonQtValue());
    }

private:
    WorkTask(int type, std::unique_ptr<ApiTaskResultVoid> adapter, ApiTaskResultVoid* listener,
             std::function<void()> work)
        : NimbTask(type, std::move(adapter), listener, std::make_unique<NimbTaskEcho>()),
          listener_(listener),
          work_(std::move(work)) {}

    // Not owned: it points to the adapter that was handed to the NimbTask base, so it is usable
    // only while the task lives.
    ApiTaskResultVoid* listener_;
    std::function<void()> work_;
};

// The first line of a task's log block. The id tells tasks of the same type apart, for example
// "-->task [7](" followed by the type's name.
std::string blockStart(const NimbTask& task) {
    return "-->task [" + std::to_string(task.getTaskId()) + "](" + taskTypeName(task.getType()) + ")\n";
}

class NimbTaskTest : public ::testing::Test {
protected:
    void SetUp() override { setLogThreshold(1); }
    // Runs even when a test stops early at an ASSERT, so stopped pools or a lowered threshold do
    // not carry over into the next test.
    void TearDown() override {
        TaskPoolRegistry::instance().resume();
        setLogThreshold(1);
    }

    test::LogCapture log_;
};

TEST_F(NimbTaskTest, EveryKindOfFailureReachesOnFailedOnceAndIsLogged) {
    // One thrown exception with the triple the host must get and the lines the log must hold. The
    // two can differ: an exception with an empty text reaches the host as "" but is logged as
    // "unknown".
    struct Case {
        const char* name;
        std::function<void()> work;
        Failure expected;
        std::vector<std::string> logLines;  // empty: the echo leaves it to the request dump
    };
    const std::vector<Case> cases = {
        {"kit exception",
         [] { throw NimbException("retry strategy failed"); },
         Failure(0, "", "retry strategy failed"),
         {"on task exception:-{\n", "code: 0, result:unknown, message: retry strategy failed\n", "}-\n"}},
        {"json exception",
         [] { throw NimbJsonException("<html>", 200); },
         Failure(200, "", "<html>"),
         {"on task exception:-{\n", "code: 200, result:unknown, message: <html>\n"}},
        {"service error",
         [] { throw NimbResultException("userNotExist", "no such user", 403); },
         Failure(403, "userNotExist", "no such user"),
         {}},
        {"transport failure",
         [] {
             // The host is expected to get code 0 and the text; the 7 does not reach it.
             throw NimbHttpException(NimbHttpException::kConnectFailure, 7, 0, "Couldn't connect to server");
         },
         Failure(0, "", "Couldn't connect to server"),
         {}},
        {"standard exception",
         [] { throw std::runtime_error("json value is not a string."); },
         Failure(0, "error", "json value is not a string."),
         {"on task fail:-{\n", "result:error, message: json value is not a string.\n", "}-\n"}},
        {"standard exception without text",
         [] { throw std::runtime_error(""); },
         Failure(0, "error", ""),
         {"result:error, message: unknown\n"}},
        {"anything else",
         [] { throw 42; },
         Failure(0, "error", "unknown exception"),
         {"on task fail:-{\n", "result:error, message: unknown exception\n"}},
    };
    for (const Case& c : cases) {
        // A new host and task for each case keep the counts apart and give each task a log block
        // of its own.
        auto host = std::make_shared<HostCallback>();
        auto task = WorkTask::make(kTaskDovi, host, c.work);
        EXPECT_NO_THROW(task->run()) << c.name;
        EXPECT_EQ(host->successes, 0) << c.name;
        ASSERT_EQ(host->failures.size(), 1u) << c.name;
        EXPECT_EQ(host->failures[0], c.expected) << c.name;

        // Log blocks are queued, so the capture has to be brought up to date before a block is
        // looked up.
        ASSERT_TRUE(log_.sync());
        const std::string block = log_.blockContaining(blockStart(*task));
        if (c.logLines.empty()) {
            EXPECT_EQ(block, "") << c.name << ": only information lines, below the threshold";
        } else {
            for (const std::string& line : c.logLines) {
                EXPECT_NE(block.find(line), std::string::npos) << c.name << ": " << line << "\nin:\n"
                                                               << block;
            }
        }
    }
}

// The work is empty and would succeed, so zero runs and zero calls can only come from the cancel.
TEST_F(NimbTaskTest, CancelledTaskCallsNothingAndLogsTheCancel) {
    auto host = std::make_shared<HostCallback>();
    host->canceled = true;
    auto task = WorkTask::make(kTaskAccount, host, [] {});
    task->run();
    EXPECT_EQ(task->workRuns, 0);
    EXPECT_EQ(host->successes, 0);
    EXPECT_TRUE(host->failures.empty());

    ASSERT_TRUE(log_.sync());
    const std::string block = log_.blockContaining(blockStart(*task));
    ASSERT_NE(block, "");
    EXPECT_NE(block.find("\ntime waited:"), std::string::npos);
    // The expected text runs on into the closing "<--task [", which shows that nothing is logged
    // between the cancel and the end of the block.
    EXPECT_NE(block.find("\non task cancel:-{\nresult: canceled, message: task canceled}-\n<--task ["),
              std::string::npos)
        << block;
}

TEST_F(NimbTaskTest, SuccessfulTaskAnswersOnceAndLogsNothingByDefault) {
    auto host = std::make_shared<HostCallback>();
    auto task = WorkTask::make(kTaskDovi, host, [] {});
    task->run();
    EXPECT_EQ(task->workRuns, 1);
    EXPECT_EQ(host->successes, 1);
    EXPECT_TRUE(host->failures.empty());
    ASSERT_TRUE(log_.sync());
    EXPECT_EQ(log_.blockContaining(blockStart(*task)), "");

    // At threshold 0 the information lines are written too. A second task is needed because the
    // first has already run under threshold 1.
    setLogThreshold(0);
    auto logged = WorkTask::make(kTaskDovi, host, [] {});
    logged->run();
    ASSERT_TRUE(log_.sync());
    const std::string block = log_.blockContaining(blockStart(*logged));
    EXPECT_NE(block.find("time waited:"), std::string::npos) << block;
}

// The success is counted before the host throws, so the host sees both calls. The failure carries
// the values of a standard exception: code 0, "error" and the exception's text.
TEST_F(NimbTaskTest, HostOnSuccessedThatThrowsIsReportedAsAFailureOfTheTask) {
    auto host = std::make_shared<HostCallback>();
    host->throwOnSuccess = true;
    auto task = WorkTask::make(kTaskNotice, host, [] {});
    EXPECT_NO_THROW(task->run());
    EXPECT_EQ(host->successes, 1);
    ASSERT_EQ(host->failures.size(), 1u);
    EXPECT_EQ(host->failures[0], Failure(0, "error", "host failed"));
}

TEST_F(NimbTaskTest, HostCallbacksThatThrowNeverLeaveTheTask) {
    // Both calls throw: asking for the cancel state fails before the work starts, and reporting
    // that failure fails again. run() has to stop both exceptions.
    class Hostile : public HostCallback {
    public:
        bool isCanceled() override { throw std::runtime_error("no"); }
        void onFailed(int, const std::string&, const std::string&) override { throw std::logic_error("no"); }
    };
    auto host = std::make_shared<Hostile>();
    auto task = WorkTask::make(kTaskDovi, host, [] {});
    EXPECT_NO_THROW(task->run());
    EXPECT_EQ(task->workRuns, 0);
}

TEST_F(NimbTaskTest, ReleasedCallbackStillRunsTheTaskToItsEnd) {
    auto host = std::make_shared<HostCallback>();
    auto task = WorkTask::make(kTaskDovi, host, [] { throw std::runtime_error("late failure"); });
    // The adapter does not keep the host alive, so from here on the failure has no receiver and
    // the log is the only place where it shows.
    host.reset();
    task->run();
    EXPECT_EQ(task->workRuns, 1) << "an expired callback does not cancel";
    ASSERT_TRUE(log_.sync());
    EXPECT_NE(log_.blockContaining(blockStart(*task)).find("late failure"), std::string::npos);
}

TEST_F(NimbTaskTest, TaskIdsFollowEachOther) {
    auto host = std::make_shared<HostCallback>();
    auto first = WorkTask::make(kTaskDovi, host, [] {});
    auto second = WorkTask::make(kTaskUpload, host, [] {});
    // Holds because the two tasks are made directly after each other; a task made in between would
    // take the next number.
    EXPECT_EQ(second->getTaskId(), first->getTaskId() + 1);
}

TEST_F(NimbTaskTest, AfterShutdownTasksEndAsCancelledAndResumeRunsThemAgain) {
    TaskPoolRegistry::instance().shutdown();
    ASSERT_TRUE(TaskPoolRegistry::isStopped());
    // The host is used for both tasks, so the single success at the end belongs to the resumed
    // one.
    auto host = std::make_shared<HostCallback>();
    auto stopped = WorkTask::make(kTaskDovi, host, [] {});
    stopped->run();
    EXPECT_EQ(stopped->workRuns, 0);
    EXPECT_EQ(host->successes, 0);
    EXPECT_TRUE(host->failures.empty());

    TaskPoolRegistry::instance().resume();
    auto resumed = WorkTask::make(kTaskDovi, host, [] {});
    resumed->run();
    EXPECT_EQ(host->successes, 1);

    // The cancel block queued while the pools were stopped is written once they run again.
    ASSERT_TRUE(log_.sync());
    EXPECT_NE(log_.blockContaining(blockStart(*stopped)).find("on task cancel:-{"), std::string::npos);
}

TEST_F(NimbTaskTest, LogAndUsageTasksKeepNoLog) {
    auto host = std::make_shared<HostCallback>();
    auto task =
        WorkTask::make(kTaskInfoCollect, host, [] { logLine("failure inside a log task", kLogFailure); });
    // The work logs at failure level, which the threshold would let through, so it is the task's
    // type that keeps the line out.
    task->run();
    ASSERT_TRUE(log_.sync());
    // Searched by the line's own text, so it would be found in whatever block it had landed in.
    EXPECT_EQ(log_.blockContaining("failure inside a log task"), "");
}

}  // namespace
}  // namespace pellora
