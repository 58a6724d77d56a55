#include "core/logging/NimbLogTask.h"

#include "core/logging/InnerLogTaskManager.h"
#include "core/task/TaskType.h"

namespace pellora {

namespace {

// Observes nothing but a cancel: a log task that the stopped pools cancel releases the manager's
// schedule, so that a later start of the pools writes the blocks still pending.
class LogTaskEcho : public INimbTaskEcho {
public:
    explicit LogTaskEcho(InnerLogTaskManager& manager) : manager_(manager) {}
    void onCancel() override { manager_.onTaskDropped(); }

private:
    InnerLogTaskManager& manager_;
};

}  // namespace

NimbLogTask::NimbLogTask(InnerLogTaskManager& manager, std::shared_ptr<IPerformAgainChecker> checker)
    : NimbTask(kTaskInfoCollect, std::make_unique<LogTaskCallback>(), nullptr,
               std::make_unique<LogTaskEcho>(manager)),
      manager_(manager),
      checker_(std::move(checker)) {}

void NimbLogTask::doRun() {
    if (!checker_ || checker_->checkAgain()) {
        manager_.drain();
    }
}

}  // namespace pellora
