/*
 * Defines the members here, where QMutex is complete, as unique_ptr's destructor needs.
 */
#include "core/util/MutexHolder.h"

#include <QMutex>

namespace pellora {

MutexHolder::MutexHolder() : mutex_(std::make_unique<QMutex>()) {}

MutexHolder::~MutexHolder() = default;

void MutexHolder::lock() {
    mutex_->lock();
}

void MutexHolder::unlock() {
    mutex_->unlock();
}

}  // namespace pellora
