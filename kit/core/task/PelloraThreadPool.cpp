#include "core/task/PelloraThreadPool.h"

#include <QThreadPool>

namespace pellora {

PelloraThreadPool::PelloraThreadPool(int maxThreadCount) : pool_(std::make_unique<QThreadPool>()) {
    pool_->setMaxThreadCount(maxThreadCount);
}

// QThreadPool's destructor waits for the tasks still queued or running.
PelloraThreadPool::~PelloraThreadPool() = default;

}  // namespace pellora
