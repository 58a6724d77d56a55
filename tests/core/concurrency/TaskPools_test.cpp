/*
 * Drives the task pools, task ids and the task log from several threads and checks the totals that
 * come back. Work handed to FunctionTask captures the case's locals by reference, so a case must
 * wait for its tasks, through Counter::waitFor, shutdown() or release(), before those locals go
 * out of scope. Counter totals never go down, so a second round waits for the sum of both rounds.
 * Overlap records how many tasks were inside enter and leave together, and runTogether supplies
 * the competing threads.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "api/NimbModule.h"
#include "core/config/NimbConfig.h"
#include "core/logging/LogSettings.h"
#include "core/logging/TaskLog.h"
#include "core/task/NimbTask.h"
#include "core/task/PoolThread.h"
#include "core/task/TaskPoolRegistry.h"
#include "core/task/TaskType.h"
#include "support/LogCapture.h"

// Each case runs in a process of its own under CTest, so the pools it looks at are created by it.
// Run directly, the cases still hold as long as each pool kind is used by one case only.
namespace pellora {
namespace {

using namespace std::chrono_literals;

// Total that tasks raise and the test thread waits on. Every access takes lock_, so whatever a
// task wrote before add() is visible to the test once waitFor has seen that add.
class Counter {
public:
    void add() {
        std::lock_guard<std::mutex> guard(lock_);
        ++count_;
        // Notifying with the lock held keeps a waiter from returning, and destroying a Counter on
        // its stack, between the increment and this call.
        changed_.notify_all();
    }
    // Returns false when the time-out passes first. The test is >=, so a total that has already
    // passed count returns at once.
    bool waitFor(int count, std::chrono::milliseconds timeout = 30s) {
        std::unique_lock<std::mutex> lock(lock_);
        return changed_.wait_for(lock, timeout, [&] { return count_ >= count; });
    }
    int value() {
        std::lock_guard<std::mutex> guard(lock_);
        return count_;
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    int count_ = 0;
};

// Measures how many tasks run at the same time.
class Overlap {
public:
    void enter() {
        const int now = ++running_;
        int seen = max_.load();
        // A failed exchange reloads seen, so the loop ends once another thread has stored a higher
        // value: with now 3 and max_ raised to 4 meanwhile, 3 > 4 is false and the 4 stays.
        while (now > seen && !max_.compare_exchange_weak(seen, now)) {
        }
    }
    void leave() { --running_; }
    int max() const { return max_.load(); }
    // Returns once count tasks have run at the same time: a thread of a pool may start its first
    // task late on a busy machine. The time-out only bounds a failing test.
    void waitForMax(int count) const {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (max_.load() < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(1ms);
        }
    }

private:
    std::atomic<int> running_{0};
    std::atomic<int> max_{0};
};

class RecordingListener : public INimbTaskListener {
public:
    explicit RecordingListener(Counter& failures) : failures_(failures) {}
    void onFailed(int, const std::string&, const std::string&) override { failures_.add(); }

private:
    Counter& failures_;
};

// Either counter may be null, and that event then goes uncounted. The counters are borrowed and
// must outlive the task that owns this echo.
class RecordingEcho : public INimbTaskEcho {
public:
    RecordingEcho(Counter* cancels, Counter* ends) : cancels_(cancels), ends_(ends) {}
    void onCancel() override {
        if (cancels_) {
            cancels_->add();
        }
    }
    void onEnd(bool, int) override {
        if (ends_) {
            ends_->add();
        }
    }

private:
    Counter* cancels_;
    Counter* ends_;
};

// Task whose work is a plain function. It always carries an echo, but a listener only when
// failures is given; the base class receives both as owned objects.
class FunctionTask : public NimbTask {
public:
    FunctionTask(int type, std::function<void()> work, Counter* failures = nullptr,
                 Counter* cancels = nullptr, Counter* ends = nullptr)
        : NimbTask(type, failures ? std::make_unique<RecordingListener>(*failures) : nullptr, nullptr,
                   std::make_unique<RecordingEcho>(cancels, ends)),
          work_(std::move(work)) {}

protected:
    void doRun() override { work_(); }

private:
    std::function<void()> work_;
};

// Starts all threads at once, so that their first submissions race.
void runTogether(int threads, const std::function<void(int)>& body) {
    std::atomic<int> ready{0};
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i) {
        // The index is captured by value because i changes while the threads start; ready, threads
        // and body can be references since the joins below come before the return.
        workers.emplace_back([&, i] {
            ++ready;
            // Start gate: with 8 threads, the first seven spin here until the eighth has raised
            // ready to 8.
            while (ready.load() < threads) {
                std::this_thread::yield();
            }
            body(i);
        });
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
}

TEST(TaskPools, ConcurrentFirstSubmissionsCreateOnePool) {
    // With one thread per pool, a second pool would show as two tasks running at once.
    NimbConfig::instance().setThreadCount(INimbConfig::kDownloadPool, 1);
    Overlap overlap;
    Counter done;
    const int threads = 8;
    const int perThread = 3;
    runTogether(threads, [&](int) {
        for (int i = 0; i < perThread; ++i) {
            TaskPoolRegistry::instance().start(std::make_unique<FunctionTask>(kTaskDownload, [&] {
                // The 5 ms inside the pair give a task of a second pool time to enter and raise
                // the maximum to 2.
                overlap.enter();
                std::this_thread::sleep_for(5ms);
                overlap.leave();
                done.add();
            }));
        }
    });
    // 8 threads with 3 tasks each make 24 ends to wait for.
    ASSERT_TRUE(done.waitFor(threads * perThread));
    EXPECT_EQ(overlap.max(), 1);
}

TEST(TaskPools, ThreadCountIsTakenWhenThePoolIsCreated) {
    NimbConfig::instance().setThreadCount(INimbConfig::kUploadPool, 2);
    Overlap overlap;
    Counter done;
    auto submit = [&](int count) {
        for (int i = 0; i < count; ++i) {
            TaskPoolRegistry::instance().start(std::make_unique<FunctionTask>(kTaskUpload, [&] {
                overlap.enter();
                // The first task holds its thread until a second one has entered, so a pool of two
                // reaches 2 even if its second thread starts late. In the second round the maximum
                // is already 2 and this returns at once.
                overlap.waitForMax(2);
                std::this_thread::sleep_for(30ms);
                overlap.leave();
                done.add();
            }));
        }
    };
    submit(6);
    ASSERT_TRUE(done.waitFor(6));
    EXPECT_EQ(overlap.max(), 2);

    // A count set after the pool exists changes nothing.
    NimbConfig::instance().setThreadCount(INimbConfig::kUploadPool, 6);
    submit(6);
    // 6 from the first round plus 6 from the second. The maximum also carries over, so one third
    // task running alongside would turn the 2 into 3.
    ASSERT_TRUE(done.waitFor(12));
    EXPECT_EQ(overlap.max(), 2);
}

TEST(TaskPools, TasksRunOnMarkedPoolThreadsOfTheirKind) {
    Counter done;
    std::atomic<int> marked{0};
    std::mutex lock;
    std::set<std::thread::id> threadsSeen;
    // 99 stands for a type without a pool of its own; the last check shows it shares the pool
    // index of kTaskDovi.
    for (int type : {int(kTaskAccount), int(kTaskDovi), int(kTaskNotice), 99}) {
        TaskPoolRegistry::instance().start(std::make_unique<FunctionTask>(type, [&] {
            if (isKitPoolThread()) {
                ++marked;
            }
            {
                std::lock_guard<std::mutex> guard(lock);
                threadsSeen.insert(std::this_thread::get_id());
            }
            done.add();
        }));
    }
    ASSERT_TRUE(done.waitFor(4));
    // Tasks touch marked and threadsSeen before done.add(), so after the wait both can be read
    // here without the lock.
    EXPECT_EQ(marked.load(), 4);
    EXPECT_FALSE(isKitPoolThread());
    EXPECT_EQ(threadsSeen.count(std::this_thread::get_id()), 0u);
    EXPECT_EQ(TaskPoolRegistry::poolIndexForType(99), TaskPoolRegistry::poolIndexForType(kTaskDovi));
}

TEST(TaskPools, ShutdownWaitsForEveryTaskAndLaterTasksEndAsCancelled) {
    Counter failures;
    Counter cancels;
    Counter ends;
    std::atomic<int> worked{0};
    for (int i = 0; i < 12; ++i) {
        TaskPoolRegistry::instance().start(std::make_unique<FunctionTask>(
            kTaskDovi,
            [&] {
                std::this_thread::sleep_for(10ms);
                ++worked;
            },
            &failures, &cancels, &ends));
    }
    TaskPoolRegistry::instance().shutdown();
    // Read with value() and not waitFor, since the point is that all 12 ends have been reported by
    // the time shutdown returns.
    EXPECT_EQ(ends.value(), 12) << "shutdown returned while tasks were still queued or running";
    // Each task either did its work or was cancelled, in whatever split the timing gives, for
    // instance 3 worked and 9 cancelled.
    EXPECT_EQ(worked.load() + cancels.value(), 12);

    std::atomic<bool> ranAfterStop{false};
    TaskPoolRegistry::instance().start(std::make_unique<FunctionTask>(
        kTaskDovi, [&] { ranAfterStop = true; }, &failures, &cancels, &ends));
    // The thirteenth task is submitted after shutdown: it still reports its end, but its work must
    // not run.
    ASSERT_TRUE(ends.waitFor(13));
    EXPECT_FALSE(ranAfterStop.load());
    EXPECT_EQ(failures.value(), 0) << "a cancelled task tells its listener nothing";
    EXPECT_GE(cancels.value(), 1);

    // Without resume the fourteenth task would be cancelled like the one before it.
    TaskPoolRegistry::instance().resume();
    TaskPoolRegistry::instance().start(std::make_unique<FunctionTask>(
        kTaskDovi, [&] { ranAfterStop = true; }, &failures, &cancels, &ends));
    ASSERT_TRUE(ends.waitFor(14));
    EXPECT_TRUE(ranAfterStop.load());
}

TEST(TaskPools, TaskIdsStayUniqueUnderConcurrentCreation) {
    const int threads = 8;
    const int perThread = 500;
    // Sized up front so that each thread appends only to its own inner vector and the outer one
    // never reallocates.
    std::vector<std::vector<int>> ids(threads);
    runTogether(threads, [&](int t) {
        for (int i = 0; i < perThread; ++i) {
            // The task is a temporary that is never started; constructing it is enough to take an
            // id.
            ids[t].push_back(FunctionTask(kTaskDovi, [] {}).getTaskId());
        }
    });
    std::set<int> all;
    for (const auto& list : ids) {
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
        all.insert(list.begin(), list.end());
    }
    ASSERT_EQ(all.size(), static_cast<size_t>(threads * perThread));
    // 4000 distinct ids whose ends lie 3999 apart leave no gap. Taking the difference makes the
    // first id irrelevant, so tasks created earlier do no harm.
    EXPECT_EQ(*all.rbegin() - *all.begin(), threads * perThread - 1);
}

TEST(TaskLogConcurrency, BlocksOfManyThreadsAreWrittenWholeOnceAndByOneWriterAtATime) {
    test::LogCapture log;
    setLogThreshold(0);
    const int threads = 8;
    const int perThread = 40;
    runTogether(threads, [&](int t) {
        for (int i = 0; i < perThread; ++i) {
            // Unique because i stays below 1000: thread 3, round 7 gives 103007.
            const unsigned id = static_cast<unsigned>(100000 + t * 1000 + i);
            beginTaskLog(id, "task_dovi", false);
            logLine("line one of " + std::to_string(id), 0);
            // Invites another thread to log in the middle of this block, where lines could get
            // mixed.
            std::this_thread::yield();
            logLine("line two of " + std::to_string(id), 1);
            endTaskLog();
        }
    });
    // The blocks are read only after this has succeeded.
    ASSERT_TRUE(log.sync());
    setLogThreshold(1);

    const std::vector<std::string> blocks = log.blocks();
    EXPECT_EQ(blocks.size(), static_cast<size_t>(threads * perThread));
    std::set<std::string> seen;
    for (const std::string& block : blocks) {
        const size_t open = block.find('[');
        // Takes the text between the first brackets: for "-->task [103007]" open is 8 and the
        // closing bracket is at 15, so 15 - 8 - 1 = 6 characters.
        const std::string id = block.substr(open + 1, block.find(']') - open - 1);
        // The expected text is rebuilt from that id, so a missing line or one from another
        // thread's block breaks the equality.
        EXPECT_EQ(block, "-->task [" + id + "](task_dovi)\nline one of " + id + "\nline two of " + id +
                             "\n<--task [" + id + "](task_dovi)\n\n");
        EXPECT_TRUE(seen.insert(id).second) << "written twice: " << id;
    }
    EXPECT_EQ(log.maxConcurrentWrites(), 1);
}

TEST(TaskPools, ModuleReleaseWaitsForThePoolsAndLaterTasksNeverRun) {
    INimbModule* module = GetNimbModule();
    Counter ends;
    Counter cancels;
    std::atomic<int> worked{0};
    for (int i = 0; i < 6; ++i) {
        TaskPoolRegistry::instance().start(std::make_unique<FunctionTask>(
            kTaskAccount,
            [&] {
                std::this_thread::sleep_for(5ms);
                ++worked;
            },
            nullptr, &cancels, &ends));
    }
    EXPECT_TRUE(module->release());
    // As with shutdown, the ends are read without waiting: release must not return before all six
    // are in.
    EXPECT_EQ(ends.value(), 6);

    TaskPoolRegistry::instance().start(std::make_unique<FunctionTask>(
        kTaskAccount, [&] { ++worked; }, nullptr, &cancels, &ends));
    ASSERT_TRUE(ends.waitFor(7));
    EXPECT_EQ(worked.load() + cancels.value(), 7);
    EXPECT_GE(cancels.value(), 1);
    // Seven tasks have ended, so at most six worked means at least one was cancelled.
    EXPECT_LE(worked.load(), 6);
    TaskPoolRegistry::instance().resume();  // for cases run after this one in the same process
}

}  // namespace
}  // namespace pellora
