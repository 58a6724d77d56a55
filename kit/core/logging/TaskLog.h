#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

// The per-thread task log. Lines are collected in the running thread's buffer without a lock; when
// the task ends they become one block, which is queued for the daily log file only when the
// block's highest level reaches the threshold (LogSettings.h). None of these functions throws.
namespace pellora {

constexpr int kLogInfo = 0;
constexpr int kLogFailure = 1;

// Appends a line (which may itself hold line feeds) at level 0 (information) or 1 (failure).
void logLine(const std::string& line, int level);
void logLine(std::string&& line, int level);

// Lines that are made only when the block they belong to is written, so that a block the threshold
// drops never pays for formatting them.
class DeferredLogLines {
public:
    virtual ~DeferredLogLines() = default;
    // Appends the lines, in order; called at most once, on the thread that logged them.
    virtual void appendTo(std::vector<std::string>& lines) const = 0;
};
// Appends lines made later, at the level given now.
void logDeferred(std::unique_ptr<DeferredLogLines> lines, int level);
// Starts the block of a task; the lines of another task, or lines logged outside any task, are
// flushed first. With suppress set the task's lines are dropped.
void beginTaskLog(unsigned taskId, const std::string& name, bool suppress);
// Flushes the task's block and leaves the task.
void endTaskLog();
// Flushes lines logged outside any task as a block of their own (id "-1", name "unknown").
void flushLogIfNoTask();
// Queues the thread's lines as a block when their level reaches the threshold; drops them in
// every case.
void flushTaskLog();
// Frames lines with the begin and end lines of task id and queues the block.
void writeTaskBlock(const std::string& id, const std::vector<std::string>& lines, const std::string& name);
void writeTaskBlock(const std::string& id, std::vector<std::string>&& lines, const std::string& name);
// Whether a block of this level would be written now.
bool logLevelIsWritten(int level);
// Waits until every task log begun so far has ended and every block queued has been written (the
// writer has returned); false on time-out. For readers of the log after background work, such as
// tests; never called inside a task, whose own log it would wait for.
bool flushLogs(std::chrono::milliseconds timeout);
// Writes the blocks still queued on the calling thread. Once the pools have stopped no log task
// runs any more: the kit's release calls it then, so the lines of its last tasks reach the file.
void writeQueuedLogs();
// Queues a finished block for the background log writer.
void pushLogBlock(const std::vector<std::string>& block);
void pushLogBlock(std::vector<std::string>&& block);

}  // namespace pellora
