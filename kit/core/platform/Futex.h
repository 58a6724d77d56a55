#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>

namespace pellora {

// Sleeping until a 32-bit word changes, without a lock: usable from a signal handler, and by a
// thread that waits for others to finish rather than spinning.

// Sleeps while word holds expected, at most timeout (negative: no limit). Returns early on a
// wake-up, a signal or a change; the caller checks the word again.
void futexWait(std::atomic<uint32_t>& word, uint32_t expected,
               std::chrono::nanoseconds timeout = std::chrono::nanoseconds(-1));

// Wakes every thread sleeping on word.
void futexWakeAll(std::atomic<uint32_t>& word);

}  // namespace pellora
