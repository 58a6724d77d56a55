#include "core/logging/TaskLog.h"

#include "core/logging/InnerLogTaskManager.h"
#include "core/logging/LogSettings.h"
#include "core/util/Constants.h"
#include "core/util/TextUtil.h"

namespace pellora {

namespace {

struct ThreadLog {
    std::string taskId;  // decimal id of the running task, empty outside a task
    std::string taskName;
    bool suppress = false;
    std::vector<std::string> lines;
    int level = kLogInfo;  // highest level since the last flush
};

ThreadLog& threadLog() {
    thread_local ThreadLog log;
    return log;
}

std::string frameLine(const char* arrow, const std::string& id, const std::string& name) {
    return std::string(arrow) + "task [" + id + "](" + name + ")";
}

}  // namespace

void logLine(const std::string& line, int level) {
    try {
        ThreadLog& log = threadLog();
        if (log.suppress) {
            return;
        }
        log.lines.push_back(line);
        if (level > log.level) {
            log.level = level;
        }
    } catch (...) {
    }
}

void beginTaskLog(unsigned taskId, const std::string& name, bool suppress) {
    try {
        ThreadLog& log = threadLog();
        const std::string id = toString(taskId);
        if (log.taskId.empty() || log.taskId != id) {
            flushTaskLog();
        }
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
    try {
        ThreadLog& log = threadLog();
        if (!log.lines.empty() && log.level >= getLogThreshold()) {
            writeTaskBlock(log.taskId.empty() ? "-1" : log.taskId, log.lines,
                           log.taskName.empty() ? "unknown" : log.taskName);
        }
        log.lines.clear();
        log.level = kLogInfo;
    } catch (...) {
    }
}

void writeTaskBlock(const std::string& id, const std::vector<std::string>& lines, const std::string& name) {
    try {
        std::vector<std::string> block;
        block.reserve(lines.size() * 2 + 5);
        block.push_back(frameLine("-->", id, name));
        block.push_back(kNewLine);
        for (const std::string& line : lines) {
            block.push_back(line);
            block.push_back(kNewLine);
        }
        block.push_back(frameLine("<--", id, name));
        block.push_back(kNewLine);
        block.push_back(kNewLine);
        pushLogBlock(block);
    } catch (...) {
    }
}

bool flushLogs(std::chrono::milliseconds timeout) {
    try {
        return InnerLogTaskManager::instance().flush(timeout);
    } catch (...) {
        return false;
    }
}

void pushLogBlock(const std::vector<std::string>& block) {
    try {
        InnerLogTaskManager::instance().push(block);
    } catch (...) {
    }
}

}  // namespace pellora
