#include "core/task/NimbTask.h"

#include <openssl/crypto.h>

#include <atomic>
#include <exception>

#include "core/task/TaskPoolRegistry.h"
#include "core/transport/NimbException.h"

namespace pellora {

namespace {

std::atomic<int> nextTaskId{0};

// Releases OpenSSL's state of a thread that ran tasks when the thread ends. Releasing it after
// every task would make the thread's next exchange build it again.
struct OpenSslThreadRelease {
    ~OpenSslThreadRelease() { OPENSSL_thread_stop(); }
};

void releaseOpenSslAtThreadEnd() {
    thread_local OpenSslThreadRelease release;
    (void)release;
}

}  // namespace

NimbTask::NimbTask(int type, std::unique_ptr<INimbTaskListener> listener, ICancelRooter* cancelSource,
                   std::unique_ptr<INimbTaskEcho> echo)
    : cancelSource_(cancelSource),
      listener_(std::move(listener)),
      echo_(std::move(echo)),
      type_(type),
      taskId_(nextTaskId.fetch_add(1)) {}

NimbTask::~NimbTask() = default;

void NimbTask::run() {
    // The task's requests may use TLS on this thread.
    releaseOpenSslAtThreadEnd();
    if (echo_) {
        echo_->onBegin(taskId_, type_);
    }
    bool ok = false;
    try {
        ok = execute();
    } catch (...) {
        // execute() reports everything itself; this only keeps a failing report off the pool.
    }
    if (echo_) {
        echo_->onEnd(ok, collectFlags_);
    }
}

bool NimbTask::isCanceled() const {
    return TaskPoolRegistry::isStopped() || (cancelSource_ && cancelSource_->isCanceled());
}

bool NimbTask::execute() {
    try {
        if (isCanceled()) {
            if (echo_) {
                echo_->onCancel();
            }
            return false;
        }
        doRun();
        return true;
    } catch (const NimbException& e) {
        reportException(e);
    } catch (const std::exception& e) {
        reportFailure("error", e.what());
    } catch (...) {
        reportFailure("error", "unknown exception");
    }
    return false;
}

void NimbTask::reportException(const NimbException& exception) {
    if (listener_) {
        try {
            const char* result = exception.getResult();
            listener_->onFailed(exception.getCode(), result ? result : "", exception.getMessage());
        } catch (...) {
            // A host callback that throws from onFailed has nobody left to tell.
        }
    }
    if (echo_) {
        echo_->onException(exception, collectFlags_);
    }
}

void NimbTask::reportFailure(const std::string& result, const std::string& message) {
    if (listener_) {
        try {
            listener_->onFailed(0, result, message);
        } catch (...) {
        }
    }
    if (echo_) {
        echo_->onFail(result, message);
    }
}

}  // namespace pellora
