#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <string>
#include <vector>

#include "core/logging/NimbLogTask.h"
#include "core/util/MutexHolder.h"

namespace pellora {

// Queues finished log blocks and keeps at most one log task queued or running, which writes them
// through the installed writer until nothing is pending.
class InnerLogTaskManager {
public:
    using Block = std::vector<std::string>;

    // Lets a log task do its work only once, however often it is run.
    class PerformOnceCheckerImpl : public IPerformAgainChecker {
    public:
        bool checkAgain() override { return !performed_.exchange(true); }

    private:
        std::atomic<bool> performed_{false};
    };

    static InnerLogTaskManager& instance();

    // An empty block is ignored.
    void push(Block block);
    void setWriter(std::shared_ptr<NimbLogTask::ILogWrite> writer);
    std::shared_ptr<NimbLogTask::ILogWrite> getWriter();

    // The log task's work: writes batches until none is pending, then schedules a new log task for
    // blocks pushed meanwhile. Also run on the releasing thread once the pools have stopped.
    void drain();
    // A log task was cancelled before it ran (the pools stopped); its blocks stay pending.
    void onTaskDropped();

    // A thread began or ended the log of a task, whose block is queued when it ends.
    void taskLogOpened();
    void taskLogClosed();
    // Waits until no task log is open and every queued block has reached the writer; false on
    // time-out. Never call it inside a task: it would wait for that task's own log.
    bool flush(std::chrono::milliseconds timeout);

    InnerLogTaskManager() = default;
    InnerLogTaskManager(const InnerLogTaskManager&) = delete;
    InnerLogTaskManager& operator=(const InnerLogTaskManager&) = delete;

private:
    void schedule();                                                                     // lock held
    bool isIdle() const { return openTaskLogs_ == 0 && pending_.empty() && !writing_; }  // lock held

    MutexHolder lock_;  // guards pending_, scheduled_, writer_, writing_ and openTaskLogs_
    std::condition_variable_any idle_;
    std::vector<Block> pending_;
    bool scheduled_ = false;
    bool writing_ = false;
    int openTaskLogs_ = 0;
    std::shared_ptr<NimbLogTask::ILogWrite> writer_;
};

// Installs the writer that receives the log blocks.
void setLogWriter(std::shared_ptr<NimbLogTask::ILogWrite> writer);

}  // namespace pellora
