#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace pellora::test {

// Where a peer holds a request: the peer's thread waits in holdHere() until the test opens the door,
// and the test learns that the request arrived.
class Door {
public:
    void holdHere() {
        std::unique_lock<std::mutex> guard(lock_);
        held_ = true;
        changed_.notify_all();
        changed_.wait(guard, [this] { return open_; });
    }
    // Room for a slow machine: a host may sign in and start its transfers first.
    bool waitUntilHeld() {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, std::chrono::minutes(1), [this] { return held_; });
    }
    void open() {
        std::lock_guard<std::mutex> guard(lock_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool held_ = false;
    bool open_ = false;
};

}  // namespace pellora::test
