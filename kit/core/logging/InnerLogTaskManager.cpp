#include "core/logging/InnerLogTaskManager.h"

#include <mutex>

#include "core/task/TaskPoolRegistry.h"

namespace pellora {

using Guard = std::lock_guard<MutexHolder>;

InnerLogTaskManager& InnerLogTaskManager::instance() {
    static InnerLogTaskManager manager;
    return manager;
}

void InnerLogTaskManager::push(const Block& block) {
    if (block.empty()) {
        return;
    }
    Guard guard(lock_);
    pending_.push_back(block);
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
                blocks.swap(pending_);
                writer = writer_;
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
    scheduled_ = false;
    schedule();
}

void InnerLogTaskManager::onTaskDropped() {
    Guard guard(lock_);
    scheduled_ = false;
}

void setLogWriter(std::shared_ptr<NimbLogTask::ILogWrite> writer) {
    InnerLogTaskManager::instance().setWriter(std::move(writer));
}

}  // namespace pellora
