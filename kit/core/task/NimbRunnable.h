#pragma once

#include <QRunnable>

#include <atomic>
#include <memory>

namespace pellora {

class NimbTask;

// Carries one task onto a Qt pool thread; the pool deletes the runnable, and with it the task,
// after run().
class NimbRunnable : public QRunnable {
public:
    explicit NimbRunnable(std::unique_ptr<NimbTask> task);
    ~NimbRunnable() override;

    // Called on the submitting thread just before the pool takes the runnable.
    void publish() { published_.store(true, std::memory_order_release); }
    void run() override;

    // Called after waiting for a pool: orders everything the finished tasks did before what the
    // caller does next, in the standard's terms rather than through Qt's internal locking only.
    static void syncWithFinishedTasks();

private:
    std::unique_ptr<NimbTask> task_;
    // Hands the task over to the pool thread with an ordering the standard library states, rather
    // than relying on the pool's internal locking alone.
    std::atomic<bool> published_{false};
};

}  // namespace pellora
