/*
 * Wraps the Linux futex system call as a wait and a wake-all on one atomic word, using the private
 * operations, which work only between threads of one process.
 */
#include "core/platform/Futex.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <ctime>

namespace pellora {

static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t), "a futex is a plain 32-bit word");

void futexWait(std::atomic<uint32_t>& word, uint32_t expected, std::chrono::nanoseconds timeout) {
    timespec limit{};
    timespec* limitPointer = nullptr;
    // 1500000000 ns becomes 1 s and 500000000 ns; a negative timeout leaves the pointer null,
    // which means no limit.
    if (timeout.count() >= 0) {
        limit.tv_sec = static_cast<time_t>(timeout.count() / 1000000000);
        limit.tv_nsec = static_cast<long>(timeout.count() % 1000000000);
        limitPointer = &limit;
    }
    // The kernel compares the word with expected before it sleeps, so a change made just before
    // this call is not missed.
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, expected, limitPointer,
            nullptr, 0);
}

void futexWakeAll(std::atomic<uint32_t>& word) {
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

}  // namespace pellora
