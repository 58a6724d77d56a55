#pragma once

#include <memory>

class QThreadPool;

namespace pellora {

// Holder of one of the kit's Qt thread pools.
class PelloraThreadPool {
public:
    explicit PelloraThreadPool(int maxThreadCount);
    virtual ~PelloraThreadPool();
    PelloraThreadPool(const PelloraThreadPool&) = delete;
    PelloraThreadPool& operator=(const PelloraThreadPool&) = delete;

    QThreadPool& pool() { return *pool_; }

private:
    std::unique_ptr<QThreadPool> pool_;
};

}  // namespace pellora
