#pragma once

#include <memory>

class QMutex;

namespace pellora {

// The kit's lock type: one non-recursive mutex, usable with std::lock_guard and std::unique_lock.
// A thread must never take it twice.
class MutexHolder {
public:
    MutexHolder();
    ~MutexHolder();
    MutexHolder(const MutexHolder&) = delete;
    MutexHolder& operator=(const MutexHolder&) = delete;

    void lock();
    void unlock();

private:
    std::unique_ptr<QMutex> mutex_;
};

}  // namespace pellora
