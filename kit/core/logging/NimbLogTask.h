#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/task/NimbTask.h"

namespace pellora {

class InnerLogTaskManager;

// Whether a log task should still do its work.
class IPerformAgainChecker {
public:
    virtual ~IPerformAgainChecker() {}
    virtual bool checkAgain() = 0;
};

// The listener of a log task: nothing to report to, never cancels.
class LogTaskCallback : public INimbTaskListener, public ICancelRooter {
public:
    void onFailed(int, const std::string&, const std::string&) override {}
    bool isCanceled() override { return false; }
};

// Writes the queued log blocks on the background pool (task type 5, which logs nothing itself).
class NimbLogTask : public NimbTask {
public:
    // Receives batches of finished blocks, each block a list of texts written one after another.
    class ILogWrite {
    public:
        virtual ~ILogWrite() {}
        virtual void write(const std::vector<std::vector<std::string>>& blocks) = 0;
    };

    NimbLogTask(InnerLogTaskManager& manager, std::shared_ptr<IPerformAgainChecker> checker);

protected:
    void doRun() override;

private:
    InnerLogTaskManager& manager_;
    std::shared_ptr<IPerformAgainChecker> checker_;
};

}  // namespace pellora
