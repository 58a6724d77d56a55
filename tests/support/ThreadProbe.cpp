/*
 * Lets a test see where a thread of its own process is blocked, by parsing the thread's syscall
 * file in /proc, and wait for that point by polling. It also runs a thread that keeps its signals
 * blocked, with the constructor, the thread and letGo() handing over through two flags under one
 * mutex.
 */
#include "support/ThreadProbe.h"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace pellora::test {

std::optional<BlockedSyscall> blockedSyscall(pid_t thread) {
    // "number arg1 ... arg6 stack-pointer program-counter", or "running".
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    std::string line;
    if (!std::getline(file, line)) {
        return std::nullopt;
    }
    std::istringstream fields(line);
    std::vector<std::string> words;
    for (std::string word; fields >> word;) {
        words.push_back(word);
    }
    // A blocked call gives nine words; "running" is one, and a thread blocked outside a syscall
    // shows only three.
    if (words.size() != 9 || words[0] == "running") {
        return std::nullopt;
    }
    BlockedSyscall call;
    call.number = std::stol(words[0]);
    for (size_t i = 0; i < 6; ++i) {
        call.arguments[i] = static_cast<uintptr_t>(std::stoull(words[i + 1], nullptr, 16));
    }
    call.returnAddress = static_cast<uintptr_t>(std::stoull(words[8], nullptr, 16));
    return call;
}

// Polls without a time-out, so the caller must know that the thread will get there.
void waitUntilBlockedAt(pid_t thread, uintptr_t returnAddress) {
    for (;;) {
        const std::optional<BlockedSyscall> call = blockedSyscall(thread);
        if (call && call->returnAddress == returnAddress) {
            return;
        }
        std::this_thread::yield();
    }
}

pid_t currentThreadId() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

SignalBlockingThread::SignalBlockingThread() {
    thread_ = std::thread([this] {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, nullptr);
        std::unique_lock<std::mutex> lock(mutex_);
        blocked_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return go_; });
        sigset_t none;
        sigemptyset(&none);
        pthread_sigmask(SIG_SETMASK, &none, nullptr);
    });
    // Waits until the signal mask is in place, so a signal sent after construction stays pending.
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return blocked_; });
}

SignalBlockingThread::~SignalBlockingThread() {
    letGo();
}

void SignalBlockingThread::letGo() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        go_ = true;
        changed_.notify_all();
    }
    // Joined after the mutex is released, since the thread needs it to leave its wait. A second
    // call, such as the destructor's, finds nothing to join.
    if (thread_.joinable()) {
        thread_.join();
    }
}

}  // namespace pellora::test
