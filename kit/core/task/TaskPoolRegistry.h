#pragma once

#include <array>
#include <chrono>
#include <memory>

#include "core/util/MutexHolder.h"

namespace pellora {

class NimbTask;
class PelloraThreadPool;

// The kit's four task pools, each created when its first task arrives with the thread count the
// configuration holds at that moment: general (account, document, notice), upload, download and
// background (log writing and usage events). Also the process-wide stop flag.
class TaskPoolRegistry {
public:
    enum PoolIndex {
        kGeneralPool = 0,
        kUploadPool = 1,
        kDownloadPool = 2,
        kBackgroundPool = 3,
        kPoolCount = 4
    };

    static TaskPoolRegistry& instance();

    // Queues the task on the pool of its type; the pool owns it from here.
    void start(std::unique_ptr<NimbTask> task);
    // Clears the stop flag (module start-up).
    void resume();
    // Sets the stop flag, then waits until every existing pool has run (or cancelled) all its tasks.
    // Must not be called on a pool thread; there it only sets the flag.
    void shutdown();

    // Waits until no pool has a task queued or running, tasks queued by finishing tasks included;
    // false on time-out. For readers of what background work left behind, such as tests; never
    // called on a pool thread.
    bool waitForIdle(std::chrono::milliseconds timeout);

    static bool isStopped();
    static int poolIndexForType(int type);
    static int threadCountForPool(int index);

    ~TaskPoolRegistry();
    TaskPoolRegistry(const TaskPoolRegistry&) = delete;
    TaskPoolRegistry& operator=(const TaskPoolRegistry&) = delete;

private:
    TaskPoolRegistry();
    // The pool of index, created on first use; null once the registry is being destroyed.
    PelloraThreadPool* poolAt(int index);

    MutexHolder lock_;  // fills a pool slot once
    std::array<std::unique_ptr<PelloraThreadPool>, kPoolCount> pools_;
    bool closing_ = false;
};

}  // namespace pellora
