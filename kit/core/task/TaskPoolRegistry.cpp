#include "core/task/TaskPoolRegistry.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

#include "core/config/NimbConfig.h"
#include "core/task/NimbRunnable.h"
#include "core/task/NimbTask.h"
#include "core/task/PelloraThreadPool.h"
#include "core/task/PoolThread.h"
#include "core/task/TaskType.h"

namespace pellora {

namespace {

std::atomic<bool> stopped{false};

}  // namespace

TaskPoolRegistry::TaskPoolRegistry() {
    // Pool threads read the configuration (and through it the log writer) until the pools are
    // gone; constructed first, it is destroyed after the pools.
    NimbConfig::instance();
}

TaskPoolRegistry::~TaskPoolRegistry() {
    // Tasks still queued run first; a finishing task may queue more (a log block), so every pool
    // stays in its slot until all are idle, and no pool is created once the registry closes.
    for (std::unique_ptr<PelloraThreadPool>& slot : pools_) {
        PelloraThreadPool* pool = nullptr;
        {
            std::lock_guard<MutexHolder> guard(lock_);
            pool = slot.get();
        }
        if (pool) {
            pool->pool().waitForDone();
        }
    }
    for (std::unique_ptr<PelloraThreadPool>& slot : pools_) {
        std::unique_ptr<PelloraThreadPool> pool;
        {
            std::lock_guard<MutexHolder> guard(lock_);
            closing_ = true;
            pool = std::move(slot);
        }
        pool.reset();  // waits for whatever was queued meanwhile
    }
    NimbRunnable::syncWithFinishedTasks();
}

TaskPoolRegistry& TaskPoolRegistry::instance() {
    static TaskPoolRegistry registry;
    return registry;
}

bool TaskPoolRegistry::isStopped() {
    return stopped.load();
}

int TaskPoolRegistry::poolIndexForType(int type) {
    switch (type) {
        case kTaskUpload:
            return kUploadPool;
        case kTaskDownload:
            return kDownloadPool;
        case kTaskInfoCollect:
            return kBackgroundPool;
        default:
            return kGeneralPool;
    }
}

int TaskPoolRegistry::threadCountForPool(int index) {
    const NimbConfig& config = NimbConfig::instance();
    switch (index) {
        case kUploadPool:
            return config.getUploadThreadCount();
        case kDownloadPool:
            return config.getDownloadThreadCount();
        case kBackgroundPool:
            return config.getBackgroundThreadCount();
        default:
            return config.getGeneralThreadCount();
    }
}

PelloraThreadPool* TaskPoolRegistry::poolAt(int index) {
    std::lock_guard<MutexHolder> guard(lock_);
    std::unique_ptr<PelloraThreadPool>& slot = pools_[index];
    if (!slot && !closing_) {
        slot = std::make_unique<PelloraThreadPool>(threadCountForPool(index));
    }
    return slot.get();
}

void TaskPoolRegistry::start(std::unique_ptr<NimbTask> task) {
    if (!task) {
        return;
    }
    PelloraThreadPool* pool = poolAt(poolIndexForType(task->getType()));
    if (!pool) {
        return;  // the process is exiting
    }
    auto runnable = std::make_unique<NimbRunnable>(std::move(task));
    runnable->publish();
    pool->pool().start(runnable.release(), 0);  // the pool deletes it after run()
}

void TaskPoolRegistry::resume() {
    stopped.store(false);
}

void TaskPoolRegistry::shutdown() {
    stopped.store(true);
    if (isKitPoolThread()) {
        return;  // waiting here would wait for this very thread
    }
    // Waiting happens outside the lock: a finishing task may still queue a log block, which can
    // create the background pool. Pools live until exit, so the pointers stay valid.
    std::vector<PelloraThreadPool*> waited;
    for (;;) {
        std::vector<PelloraThreadPool*> pending;
        {
            std::lock_guard<MutexHolder> guard(lock_);
            for (const std::unique_ptr<PelloraThreadPool>& pool : pools_) {
                if (pool && std::find(waited.begin(), waited.end(), pool.get()) == waited.end()) {
                    pending.push_back(pool.get());
                }
            }
        }
        if (pending.empty()) {
            return;
        }
        for (PelloraThreadPool* pool : pending) {
            pool->pool().waitForDone();
            NimbRunnable::syncWithFinishedTasks();
            waited.push_back(pool);
        }
    }
}

bool TaskPoolRegistry::waitForIdle(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        std::vector<PelloraThreadPool*> pools;
        {
            std::lock_guard<MutexHolder> guard(lock_);
            for (const std::unique_ptr<PelloraThreadPool>& pool : pools_) {
                if (pool) {
                    pools.push_back(pool.get());
                }
            }
        }
        // Idle when one round finds every pool done at once: a task of one pool may queue work
        // on another that was already waited for.
        bool wasIdle = true;
        for (PelloraThreadPool* pool : pools) {
            if (pool->pool().waitForDone(0)) {
                continue;
            }
            wasIdle = false;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !pool->pool().waitForDone(static_cast<int>(left.count()))) {
                return false;
            }
        }
        if (wasIdle) {
            NimbRunnable::syncWithFinishedTasks();
            return true;
        }
    }
}

}  // namespace pellora
