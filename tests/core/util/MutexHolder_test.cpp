#include "core/util/MutexHolder.h"

#include <gtest/gtest.h>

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
    // Each section gives the processor away half way, so that another thread would come in while
    // it is open: a lock that does not exclude loses counts within a few rounds. Few rounds, as on
    // a busy machine every yield may wait out other programs' time slices.
    constexpr int kRounds = 500;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int n = 0; n < kRounds; ++n) {
                std::lock_guard<MutexHolder> guard(mutex);
                const long seen = counter;
                std::this_thread::yield();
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
