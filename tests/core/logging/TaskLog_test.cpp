#include "core/logging/TaskLog.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/logging/InnerLogTaskManager.h"
#include "core/logging/LogSettings.h"
#include "support/LogCapture.h"

namespace pellora {
namespace {

class TaskLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        endTaskLog();  // nothing left over from an earlier test on this thread
        setLogThreshold(1);
    }
    void TearDown() override { setLogThreshold(1); }

    test::LogCapture log_;
};

// A task's host callback runs before its log block is queued: a reader of the log that waited for
// the callback must also wait for the task's log to end, however slowly the task's thread goes on.
TEST_F(TaskLogTest, FlushWaitsForTaskLogsThatAreStillOpen) {
    std::mutex lock;
    std::condition_variable changed;
    bool answered = false;
    bool released = false;
    std::thread task([&] {
        beginTaskLog(901, "task_dovi", false);
        logLine("on task fail:-{", kLogFailure);
        {
            std::unique_lock<std::mutex> guard(lock);
            answered = true;  // where a task calls its host back
            changed.notify_all();
            changed.wait(guard, [&] { return released; });
        }
        endTaskLog();
    });
    {
        std::unique_lock<std::mutex> guard(lock);
        changed.wait(guard, [&] { return answered; });
    }
    // The task's log is open: a flush cannot be complete yet (this wait runs out by design).
    EXPECT_FALSE(log_.sync(std::chrono::milliseconds(100)));
    EXPECT_EQ(log_.blockContaining("-->task [901]"), "");
    {
        std::lock_guard<std::mutex> guard(lock);
        released = true;
    }
    changed.notify_all();
    EXPECT_TRUE(log_.sync());
    EXPECT_NE(log_.blockContaining("-->task [901](task_dovi)\non task fail:-{\n"), "");
    task.join();
}

TEST_F(TaskLogTest, BlockIsWrittenWhenItsHighestLevelReachesTheThreshold) {
    struct Case {
        int threshold;
        std::vector<int> levels;
        bool written;
    };
    const Case cases[] = {
        {1, {0, 0}, false},    // information only, default threshold
        {1, {0, 1, 0}, true},  // one failure line brings the whole block
        {0, {0}, true},        // level 0 writes every non-empty block
        {0, {}, false},        // an empty block is never written
        {255, {1, 1}, false},  // any other level writes none
        {2, {1}, false},
    };
    unsigned id = 1000;
    for (const Case& c : cases) {
        setLogThreshold(c.threshold);
        const std::string name = "task_case" + std::to_string(id);
        beginTaskLog(id, name, false);
        for (size_t i = 0; i < c.levels.size(); ++i) {
            logLine(name + " line " + std::to_string(i), c.levels[i]);
        }
        endTaskLog();
        ASSERT_TRUE(log_.sync());
        const std::string block = log_.blockContaining("(" + name + ")");
        EXPECT_EQ(!block.empty(), c.written) << "threshold " << c.threshold << ", " << name;
        if (c.written) {
            for (size_t i = 0; i < c.levels.size(); ++i) {
                EXPECT_NE(block.find(name + " line " + std::to_string(i) + "\n"), std::string::npos) << block;
            }
        }
        ++id;
    }
}

TEST_F(TaskLogTest, BlockIsFramedByTheBeginAndEndLinesOfItsTask) {
    beginTaskLog(42, "task_dovi", false);
    logLine("first", 0);
    logLine("multi\nline", 1);
    endTaskLog();
    ASSERT_TRUE(log_.sync());
    EXPECT_EQ(log_.blockContaining("[42]"),
              "-->task [42](task_dovi)\nfirst\nmulti\nline\n<--task [42](task_dovi)\n\n");
}

TEST_F(TaskLogTest, LinesOutsideAnyTaskFormABlockOfTheirOwn) {
    // After a task ended, its name must not stick to the lines that follow it.
    beginTaskLog(7, "task_account", false);
    endTaskLog();
    logLine("outside", 1);
    flushLogIfNoTask();
    ASSERT_TRUE(log_.sync());
    EXPECT_EQ(log_.blockContaining("outside"), "-->task [-1](unknown)\noutside\n<--task [-1](unknown)\n\n");

    // Stray lines are flushed before the next task begins, not mixed into it.
    logLine("stray", 1);
    beginTaskLog(8, "task_dovi", false);
    logLine("inside", 1);
    flushLogIfNoTask();  // inside a task: nothing happens yet
    endTaskLog();
    ASSERT_TRUE(log_.sync());
    EXPECT_EQ(log_.blockContaining("stray"), "-->task [-1](unknown)\nstray\n<--task [-1](unknown)\n\n");
    EXPECT_EQ(log_.blockContaining("[8]"), "-->task [8](task_dovi)\ninside\n<--task [8](task_dovi)\n\n");
}

TEST_F(TaskLogTest, SuppressedTaskKeepsNoLinesAndTheThreadLogsAgainAfterIt) {
    beginTaskLog(9, "task_infocollect", true);
    logLine("suppressed", 1);
    endTaskLog();
    logLine("after the log task", 1);
    flushLogIfNoTask();
    ASSERT_TRUE(log_.sync());
    EXPECT_EQ(log_.blockContaining("suppressed"), "");
    EXPECT_NE(log_.blockContaining("after the log task"), "");
}

TEST_F(TaskLogTest, BeginningAnotherTaskFlushesTheOpenOne) {
    beginTaskLog(11, "task_dovi", false);
    logLine("of eleven", 1);
    beginTaskLog(12, "task_dovi", false);
    logLine("of twelve", 1);
    endTaskLog();
    ASSERT_TRUE(log_.sync());
    EXPECT_EQ(log_.blockContaining("of eleven"),
              "-->task [11](task_dovi)\nof eleven\n<--task [11](task_dovi)\n\n");
    EXPECT_EQ(log_.blockContaining("of twelve"),
              "-->task [12](task_dovi)\nof twelve\n<--task [12](task_dovi)\n\n");
}

// A writer that throws on every batch holding a poisoned block and records the others.
class PoisonedWriter : public NimbLogTask::ILogWrite {
public:
    void write(const std::vector<std::vector<std::string>>& blocks) override {
        std::lock_guard<std::mutex> guard(lock_);
        for (const auto& block : blocks) {
            for (const std::string& text : block) {
                if (text.find("poison") != std::string::npos) {
                    ++poisoned_;
                    changed_.notify_all();
                    throw std::runtime_error("disk full");
                }
                if (text.find("after") != std::string::npos) {
                    ++after_;
                }
            }
        }
        changed_.notify_all();
    }

    bool waitFor(int(PoisonedWriter::*count), int value) {
        std::unique_lock<std::mutex> lock(lock_);
        return changed_.wait_for(lock, std::chrono::seconds(20), [&] { return this->*count >= value; });
    }

    int poisoned_ = 0;
    int after_ = 0;

private:
    std::mutex lock_;
    std::condition_variable changed_;
};

TEST_F(TaskLogTest, AFailingWriterLosesOneBatchAndLoggingGoesOn) {
    auto writer = std::make_shared<PoisonedWriter>();
    auto previous = InnerLogTaskManager::instance().getWriter();
    setLogWriter(writer);
    writeTaskBlock("1", {"poison"}, "task_dovi");
    EXPECT_TRUE(writer->waitFor(&PoisonedWriter::poisoned_, 1));
    writeTaskBlock("2", {"after"}, "task_dovi");
    EXPECT_TRUE(writer->waitFor(&PoisonedWriter::after_, 1)) << "the log task must be scheduled again";
    setLogWriter(previous);
}

}  // namespace
}  // namespace pellora
