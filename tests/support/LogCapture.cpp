/*
 * Swaps a recording writer into the kit's logging for the life of a LogCapture and answers
 * questions about what went through it. Blocks arrive in Writer::write, possibly on several
 * threads at once, are forwarded if asked and then stored under a mutex; the query methods work on
 * copies. Logging is asynchronous to the test, so sync() has to succeed before a query can be
 * relied on to see a given block.
 */
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "core/config/NimbConfig.h"
#include "core/logging/DefaultDumpHandlerImpl.h"
#include "core/logging/InnerLogTaskManager.h"
#include "core/logging/TaskLog.h"

namespace pellora::test {

class LogCapture::Writer : public NimbLogTask::ILogWrite {
public:
    explicit Writer(std::shared_ptr<NimbLogTask::ILogWrite> forwardTo) : forwardTo_(std::move(forwardTo)) {}

    void write(const std::vector<std::vector<std::string>>& blocks) override {
        // Counts this call for its whole duration and uncounts it on every way out, an exception
        // from the forward writer included. A second call entering while one is inside raises the
        // count from 1 to 2, and maxRunning_ keeps that 2.
        struct Running {
            explicit Running(std::atomic<int>& count) : count_(count) { ++count_; }
            ~Running() { --count_; }
            std::atomic<int>& count_;
        } running(running_);
        {
            std::lock_guard<std::mutex> guard(lock_);
            maxRunning_ = std::max(maxRunning_, running_.load());
        }
        // Forwarded without holding the lock: otherwise this class would serialize the calls and
        // hide any overlap in the writer behind it.
        if (forwardTo_) {
            forwardTo_->write(blocks);
        }
        std::lock_guard<std::mutex> guard(lock_);
        for (const auto& block : blocks) {
            std::string text;
            for (const std::string& piece : block) {
                text += piece;
            }
            blocks_.push_back(text);
        }
    }

    std::vector<std::string> blocks() const {
        std::lock_guard<std::mutex> guard(lock_);
        return blocks_;
    }

    int maxRunning() const {
        std::lock_guard<std::mutex> guard(lock_);
        return maxRunning_;
    }

private:
    std::shared_ptr<NimbLogTask::ILogWrite> forwardTo_;
    mutable std::mutex lock_;
    std::vector<std::string> blocks_;
    std::atomic<int> running_{0};
    int maxRunning_ = 0;
};

LogCapture::LogCapture(std::shared_ptr<NimbLogTask::ILogWrite> forwardTo)
    : writer_(std::make_shared<Writer>(std::move(forwardTo))) {
    // The configuration installs the default writer when it is made; make it first so it cannot
    // replace this one later.
    NimbConfig::instance();
    previous_ = InnerLogTaskManager::instance().getWriter();
    setLogWriter(writer_);
}

LogCapture::~LogCapture() {
    setLogWriter(previous_);
}

bool LogCapture::sync(std::chrono::milliseconds timeout) {
    return flushLogs(timeout);
}

std::vector<std::string> LogCapture::blocks() const {
    return writer_->blocks();
}

std::string LogCapture::blockContaining(const std::string& text) const {
    for (const std::string& block : writer_->blocks()) {
        if (block.find(text) != std::string::npos) {
            return block;
        }
    }
    return std::string();
}

std::string LogCapture::dumpInTask(unsigned id, const ReqResDumper::Exchange& exchange) {
    // The task must be ended before sync(), which waits for begun task logs to end. The closing
    // bracket in the search text keeps id 7 from matching task 70; an id used twice in one capture
    // finds the earlier block again.
    beginTaskLog(id, "task_dovi", false);
    DefaultDumpHandlerImpl().dump(exchange);
    endTaskLog();
    EXPECT_TRUE(sync());
    return blockContaining("-->task [" + std::to_string(id) + "]");
}

int LogCapture::maxConcurrentWrites() const {
    return writer_->maxRunning();
}

}  // namespace pellora::test
