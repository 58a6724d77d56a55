#pragma once

#include <memory>
#include <string>

#include "core/task/ApiFileTaskResult.h"
#include "core/task/NimbTask.h"
#include "core/task/NimbTaskEcho.h"
#include "core/transport/NimbException.h"
#include "core/util/FileUtil.h"
#include "pellora/Session.h"
#include "transfer/TransferProgress.h"

namespace pellora {

// What a file task of either family holds and does around its reader or writer: the session and
// local path, the progress object handed to the transfer, the task log line, and the report of
// the outcome. A cancelled transfer reports onFailed(0, "cancel", "cancel"), never success, in
// both families; a failure that a cancel caused is reported as that cancel. What decides is whether
// the transfer saw the cancel (TransferProgress holds it once seen), not the flag as it is at the
// end: a transfer that stopped for a cancel stays cancelled when the host clears its flag again,
// and one that finished its work (the target replaced, the commit answered) reports that work
// even when the host cancelled after it could no longer stop.
template <typename Echo>
class FileTaskOf : public NimbTask {
public:
    Echo* getEcho() const override { return dynamic_cast<Echo*>(NimbTask::getEcho()); }

protected:
    // adapter: the task's result adapter, owned by the task from here.
    template <typename Adapter>
    FileTaskOf(int type, Adapter* adapter, const Session& session, std::string localPath)
        : NimbTask(type, std::unique_ptr<INimbTaskListener>(adapter), adapter, std::make_unique<Echo>()),
          session_(session),
          localPath_(std::move(localPath)),
          progress_(adapter, adapter) {}

    // "name[path]", and for an upload ", size: N" + "bytes".
    void logFileTaskLine(const std::string& logName, bool upload) {
        std::string line = logName + "[" + localPath_ + "]";
        if (upload) {
            line += ", size: " + std::to_string(getFileSize(localPath_)) + "bytes";
        }
        if (Echo* echo = getEcho()) {
            echo->log(line, 0);
        }
    }

    // Runs work and reports its value through listener (a NimbTaskListener of that value).
    template <typename Listener, typename Work>
    void runAndReport(Listener* listener, const Work& work) {
        try {
            auto value = work();
            if (progress_.sawCancel()) {
                listener->onFailed(0, "cancel", "cancel");
                return;
            }
            listener->onSuccessed(value);
        } catch (const NimbException&) {
            if (!progress_.sawCancel()) {
                throw;
            }
            listener->onFailed(0, "cancel", "cancel");
        }
    }

    Session session_;
    std::string localPath_;
    TransferProgress progress_;
};

}  // namespace pellora
