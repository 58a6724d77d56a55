#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace pellora {

// Holds every other thread of the process still for as long as the object lives, as code that
// rewrites instructions other threads may be running needs it. Each thread is sent a real-time
// signal whose handler waits until it is released; the registers the signal saved can be read,
// its instruction pointer changed, and the thread resumes with them.
//
// The signal is one the process leaves at its default action; it is taken only while threads
// are held and then given back, and one that arrives late is discarded rather than delivered to
// the default action. A syscall a held thread was blocked in is restarted where the kernel
// allows it, else it fails with EINTR, as with any signal.
//
// While threads are held, their holder must not take a lock another thread may hold: no
// allocation, no stdio, no loader calls.
class ThreadStopper {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{2000};

    // Null, with every thread running on, when some thread did not stop within timeout (it
    // blocks signals, say), no real-time signal is free or the threads cannot be listed.
    static std::unique_ptr<ThreadStopper> stopOtherThreads(
        std::chrono::milliseconds timeout = kDefaultTimeout);

    // Returns once every released thread has left the signal handler: before the code holding
    // it is unloaded.
    static void waitUntilAllLeft();

    // Lets the threads run on.
    ~ThreadStopper();

    ThreadStopper(const ThreadStopper&) = delete;
    ThreadStopper& operator=(const ThreadStopper&) = delete;

    // The held threads, numbered 0 to threadCount() - 1.
    size_t threadCount() const { return held_.size(); }
    pid_t threadId(size_t thread) const;
    // Where the thread goes on when released (0 on a CPU this does not know).
    uintptr_t instructionPointer(size_t thread) const;
    void setInstructionPointer(size_t thread, uintptr_t address);

private:
    ThreadStopper(std::unique_lock<std::mutex> lock, int signal, uint32_t generation);
    bool holdAll(std::chrono::milliseconds timeout);
    bool signalNewThreads(bool& foundNew);
    bool waitForAcknowledgements(std::chrono::steady_clock::time_point deadline);
    void release();

    std::unique_lock<std::mutex> lock_;  // one holder in the process at a time
    const int signal_;
    const uint32_t generation_;  // tells this hold's signals from late ones of earlier holds
    bool installed_ = false;
    size_t signalled_ = 0;
    std::vector<size_t> held_;  // indexes into the table of signalled threads
};

}  // namespace pellora
