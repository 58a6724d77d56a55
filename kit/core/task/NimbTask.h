#pragma once

#include <memory>
#include <string>

#include "core/task/INimbTaskEcho.h"
#include "pellora/ICancelRooter.h"
#include "pellora/INimbTaskListener.h"

namespace pellora {

class NimbException;

// One unit of work on a task pool (or on the submitting thread). A task reports to its listener
// exactly once: onSuccessed from its work, or onFailed for whatever its work throws; a task that is
// cancelled before it runs reports nothing. No exception leaves run().
class NimbTask {
public:
    // The task id is the next value of the process-wide counter.
    NimbTask(int type, std::unique_ptr<INimbTaskListener> listener, ICancelRooter* cancelSource,
             std::unique_ptr<INimbTaskEcho> echo);
    virtual ~NimbTask();
    NimbTask(const NimbTask&) = delete;
    NimbTask& operator=(const NimbTask&) = delete;

    void run();

    virtual INimbTaskListener* getCallback() const { return listener_.get(); }
    virtual INimbTaskEcho* getEcho() const { return echo_.get(); }

    int getType() const { return type_; }
    int getTaskId() const { return taskId_; }
    // Bit 0x1 or 0x8 marks a sign-in, whose outcome the echo reports as a usage event.
    void setCollectFlags(int flags) { collectFlags_ = flags; }
    int getCollectFlags() const { return collectFlags_; }

protected:
    // The task's work; it delivers its result to the listener itself.
    virtual void doRun() = 0;
    // The cancel source reports cancelled, or the pools are stopping.
    bool isCanceled() const;
    ICancelRooter* getCancelSource() const { return cancelSource_; }

private:
    bool execute();
    void reportException(const NimbException& exception);
    void reportFailure(const std::string& result, const std::string& message);

    ICancelRooter* cancelSource_;
    // Declared before the echo so that the echo goes first.
    std::unique_ptr<INimbTaskListener> listener_;
    std::unique_ptr<INimbTaskEcho> echo_;
    int type_;
    int collectFlags_ = 0;
    int taskId_;
};

}  // namespace pellora
