#include "core/task/NimbRunnable.h"

#include "core/task/NimbTask.h"
#include "core/task/PoolThread.h"

namespace pellora {

namespace {

// Every finished runnable adds one; see syncWithFinishedTasks.
std::atomic<unsigned> finishedRuns{0};

}  // namespace

NimbRunnable::NimbRunnable(std::unique_ptr<NimbTask> task) : task_(std::move(task)) {
    setAutoDelete(true);
}

NimbRunnable::~NimbRunnable() {
    task_.reset();
    finishedRuns.fetch_add(1, std::memory_order_acq_rel);
}

void NimbRunnable::syncWithFinishedTasks() {
    finishedRuns.load(std::memory_order_acquire);
}

void NimbRunnable::run() {
    // A kit callback runs here: operations that wait for the pools must refuse on this thread.
    setKitPoolThread(true);
    // Pairs with publish(): the task as the submitting thread left it.
    published_.load(std::memory_order_acquire);
    if (task_) {
        task_->run();
    }
}

}  // namespace pellora
