/*
 * Collects finished log blocks in memory and hands them in batches to the installed writer from a
 * background task. A push queues its block and starts a task unless one is already scheduled; that
 * task ends up in drain, which empties the queue batch by batch. One lock guards the shared state
 * but is released while the writer works, so pushing threads don't wait for file output.
 */
#include "core/logging/InnerLogTaskManager.h"

#include <mutex>

#include "core/task/TaskPoolRegistry.h"

namespace pellora {

using Guard = std::lock_guard<MutexHolder>;

InnerLogTaskManager& InnerLogTaskManager::instance() {
    static InnerLogTaskManager manager;
    return manager;
}

void InnerLogTaskManager::push(Block block) {
    if (block.empty()) {
        return;
    }
    Guard guard(lock_);
    pending_.push_back(std::move(block));
    schedule();
}

void InnerLogTaskManager::setWriter(std::shared_ptr<NimbLogTask::ILogWrite> writer) {
    Guard guard(lock_);
    writer_ = std::move(writer);
}

std::shared_ptr<NimbLogTask::ILogWrite> InnerLogTaskManager::getWriter() {
    Guard guard(lock_);
    return writer_;
}

void InnerLogTaskManager::schedule() {
    if (scheduled_ || pending_.empty()) {
        return;
    }
    scheduled_ = true;
    try {
        TaskPoolRegistry::instance().start(
            std::make_unique<NimbLogTask>(*this, std::make_shared<PerformOnceCheckerImpl>()));
    } catch (...) {
        scheduled_ = false;  // the next push tries again
    }
}

void InnerLogTaskManager::drain() {
    try {
        for (;;) {
            std::vector<Block> blocks;
            std::shared_ptr<NimbLogTask::ILogWrite> writer;
            {
                Guard guard(lock_);
                // The swap takes the whole batch at once and leaves pending_ empty, so writing_
                // must tell flush that these blocks are still on their way.
                blocks.swap(pending_);
                writer = writer_;
                writing_ = !blocks.empty();
            }
            if (blocks.empty()) {
                break;
            }
            if (writer) {
                writer->write(blocks);
            }
        }
    } catch (...) {
        // A failing writer loses its batch only.
    }
    Guard guard(lock_);
    writing_ = false;
    scheduled_ = false;
    // A block pushed after the last empty swap found scheduled_ still true and started no task;
    // without this call it would wait for the next push.
    schedule();
    idle_.notify_all();
}

void InnerLogTaskManager::onTaskDropped() {
    Guard guard(lock_);
    scheduled_ = false;
}

void InnerLogTaskManager::taskLogOpened() {
    Guard guard(lock_);
    ++openTaskLogs_;
}

void InnerLogTaskManager::taskLogClosed() {
    Guard guard(lock_);
    --openTaskLogs_;
    idle_.notify_all();
}

bool InnerLogTaskManager::flush(std::chrono::milliseconds timeout) {
    std::unique_lock<MutexHolder> lock(lock_);
    return idle_.wait_for(lock, timeout, [this] { return isIdle(); });
}

void setLogWriter(std::shared_ptr<NimbLogTask::ILogWrite> writer) {
    InnerLogTaskManager::instance().setWriter(std::move(writer));
}

}  // namespace pellora
