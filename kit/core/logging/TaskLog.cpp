/*
 * Gathers log lines in a buffer owned by the calling thread and turns them into one framed block
 * per task. Lines enter through logLine or logDeferred, wait in the thread's ThreadLog together
 * with the highest level seen, and leave through flushTaskLog, which either drops them or passes
 * them by way of writeTaskBlock and pushLogBlock to InnerLogTaskManager. Beginning, logging and
 * ending a task must therefore happen on one thread. Exceptions raised while text is built or
 * queued are swallowed, so a failure costs log lines but does not reach the code that logs.
 */
#include "core/logging/TaskLog.h"

#include "core/logging/InnerLogTaskManager.h"
#include "core/logging/LogSettings.h"
#include "core/util/Constants.h"
#include "core/util/TextUtil.h"

namespace pellora {

namespace {

// A line, or lines still to be made.
struct LogEntry {
    std::string line;
    std::unique_ptr<DeferredLogLines> deferred;
};

struct ThreadLog {
    std::string taskId;  // decimal id of the running task, empty outside a task
    std::string taskName;
    bool suppress = false;
    std::vector<LogEntry> entries;
    int level = kLogInfo;  // highest level since the last flush
};

ThreadLog& threadLog() {
    thread_local ThreadLog log;
    return log;
}

std::string frameLine(const char* arrow, const std::string& id, const std::string& name) {
    return std::string(arrow) + "task [" + id + "](" + name + ")";
}

void append(LogEntry&& entry, int level) {
    ThreadLog& log = threadLog();
    // Checked before the level is touched, so a dropped failure line cannot raise the level of the
    // block.
    if (log.suppress) {
        return;
    }
    log.entries.push_back(std::move(entry));
    if (level > log.level) {
        log.level = level;
    }
}

// The lines of the entries, deferred ones made now.
std::vector<std::string> entryLines(std::vector<LogEntry>& entries) {
    std::vector<std::string> lines;
    lines.reserve(entries.size());
    for (LogEntry& entry : entries) {
        if (entry.deferred) {
            // One deferred entry may add several lines or none, so the reserve above is only an
            // estimate.
            entry.deferred->appendTo(lines);
        } else {
            lines.push_back(std::move(entry.line));
        }
    }
    return lines;
}

}  // namespace

void logLine(const std::string& line, int level) {
    try {
        append(LogEntry{line, nullptr}, level);
    } catch (...) {
    }
}

void logLine(std::string&& line, int level) {
    try {
        append(LogEntry{std::move(line), nullptr}, level);
    } catch (...) {
    }
}

void logDeferred(std::unique_ptr<DeferredLogLines> lines, int level) {
    try {
        if (lines) {
            append(LogEntry{std::string(), std::move(lines)}, level);
        }
    } catch (...) {
    }
}

bool logLevelIsWritten(int level) {
    return level >= getLogThreshold();
}

void beginTaskLog(unsigned taskId, const std::string& name, bool suppress) {
    try {
        ThreadLog& log = threadLog();
        const std::string id = toString(taskId);
        // A thread outside any task flushes as well, so that its earlier lines do not end up under
        // the new task's name. Beginning the running task again, say 7 while 7 runs, flushes
        // nothing: its lines stay in the same block and only name and suppress are replaced.
        if (log.taskId.empty() || log.taskId != id) {
            flushTaskLog();
        }
        // Tested before the new id is set. Going from task 7 straight to task 8 opens nothing
        // further, so the single taskLogClosed in endTaskLog still balances the count.
        if (log.taskId.empty()) {
            InnerLogTaskManager::instance().taskLogOpened();
        }
        log.taskId = id;
        log.taskName = name;
        log.suppress = suppress;
    } catch (...) {
    }
}

void endTaskLog() {
    try {
        // Flushed while id and name are still set, since the frame needs them, and before
        // taskLogClosed, so that the block is already queued when the task log counts as ended.
        flushTaskLog();
        ThreadLog& log = threadLog();
        if (!log.taskId.empty()) {
            InnerLogTaskManager::instance().taskLogClosed();
        }
        // Lines logged after the task belong to no task: they are kept again and flush as "unknown".
        log.taskId.clear();
        log.taskName.clear();
        log.suppress = false;
    } catch (...) {
    }
}

void flushLogIfNoTask() {
    try {
        if (threadLog().taskId.empty()) {
            flushTaskLog();
        }
    } catch (...) {
    }
}

void flushTaskLog() {
    ThreadLog& log = threadLog();
    try {
        // The level is tested before entryLines runs, which is what spares a dropped block the
        // making of its deferred lines. One failure line is enough to have the block's information
        // lines written with it.
        if (!log.entries.empty() && logLevelIsWritten(log.level)) {
            writeTaskBlock(log.taskId.empty() ? "-1" : log.taskId, entryLines(log.entries),
                           log.taskName.empty() ? "unknown" : log.taskName);
        }
    } catch (...) {
    }
    // Emptied whatever happened, keeping its room for the thread's next task.
    log.entries.clear();
    log.level = kLogInfo;
}

void writeTaskBlock(const std::string& id, const std::vector<std::string>& lines, const std::string& name) {
    try {
        // The explicit copy selects the overload that takes an rvalue; passing lines itself would
        // call this function again without end.
        writeTaskBlock(id, std::vector<std::string>(lines), name);
    } catch (...) {
    }
}

void writeTaskBlock(const std::string& id, std::vector<std::string>&& lines, const std::string& name) {
    try {
        std::vector<std::string> block;
        // Two entries for each line and five for the frame: 3 lines give 3 * 2 + 5 = 11.
        block.reserve(lines.size() * 2 + 5);
        block.push_back(frameLine("-->", id, name));
        block.push_back(kNewLine);
        for (std::string& line : lines) {
            block.push_back(std::move(line));
            block.push_back(kNewLine);
        }
        block.push_back(frameLine("<--", id, name));
        block.push_back(kNewLine);
        block.push_back(kNewLine);
        pushLogBlock(std::move(block));
    } catch (...) {
    }
}

bool flushLogs(std::chrono::milliseconds timeout) {
    try {
        return InnerLogTaskManager::instance().flush(timeout);
    } catch (...) {
        // An exception is reported in the same way as a time-out.
        return false;
    }
}

void writeQueuedLogs() {
    try {
        InnerLogTaskManager::instance().drain();
    } catch (...) {
    }
}

void pushLogBlock(const std::vector<std::string>& block) {
    try {
        InnerLogTaskManager::instance().push(std::vector<std::string>(block));
    } catch (...) {
    }
}

void pushLogBlock(std::vector<std::string>&& block) {
    try {
        InnerLogTaskManager::instance().push(std::move(block));
    } catch (...) {
    }
}

}  // namespace pellora
