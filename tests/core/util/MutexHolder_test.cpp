#include "core/util/MutexHolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <type_traits>
#include <vector>

namespace pellora {
namespace {

static_assert(!std::is_copy_constructible_v<MutexHolder>, "a lock is never copied");
static_assert(!std::is_copy_assignable_v<MutexHolder>, "a lock is never copied");

TEST(MutexHolderTest, SerialisesScopedSections) {
    MutexHolder mutex;
    long counter = 0;
    std::vector<std::thread> threads;
    // Each section sleeps half way, so that the other threads run while it is open: a lock that
    // does not exclude loses counts at once. A sleep rather than a yield, which on a busy machine
    // may wait out other programs' time slices.
    constexpr int kRounds = 50;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int n = 0; n < kRounds; ++n) {
                std::lock_guard<MutexHolder> guard(mutex);
                const long seen = counter;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                counter = seen + 1;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(counter, 4 * kRounds);
}

TEST(MutexHolderTest, CanBeTakenAgainAfterUnlock) {
    MutexHolder mutex;
    mutex.lock();
    mutex.unlock();
    std::unique_lock<MutexHolder> lock(mutex);
    lock.unlock();
    std::thread other([&] { std::lock_guard<MutexHolder> guard(mutex); });
    other.join();
}

}  // namespace
}  // namespace pellora
