#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>

namespace pellora::test {

// What a thread that is blocked in a syscall shows in /proc: the call's number, its arguments and
// the address it returns to. Nothing while the thread runs.
struct BlockedSyscall {
    long number = -1;
    uintptr_t arguments[6] = {};
    uintptr_t returnAddress = 0;
};
std::optional<BlockedSyscall> blockedSyscall(pid_t thread);

// Returns once thread is blocked in a syscall that returns to returnAddress.
void waitUntilBlockedAt(pid_t thread, uintptr_t returnAddress);

pid_t currentThreadId();

// A thread that blocks every signal and then waits until it is let go: no signal reaches it in
// the meantime, as with a host thread that keeps signals for sigwait.
class SignalBlockingThread {
public:
    SignalBlockingThread();
    ~SignalBlockingThread();
    SignalBlockingThread(const SignalBlockingThread&) = delete;
    SignalBlockingThread& operator=(const SignalBlockingThread&) = delete;

    // Unblocks the signals, so that any still pending is delivered now, and ends the thread.
    void letGo();

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool blocked_ = false;
    bool go_ = false;
    std::thread thread_;
};

}  // namespace pellora::test
