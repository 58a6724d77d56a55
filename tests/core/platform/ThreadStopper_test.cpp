/*
 * Checks a hold that stops the process's other threads while the calling thread runs on. The
 * object returned by stopOtherThreads is the hold: destroying it releases the threads, and a null
 * result means the hold failed. Tests therefore keep it in an inner block, inspect the held
 * threads by kernel thread id there, and look for progress only after the block ends. Counters, a
 * pipe read and the signal dispositions serve as evidence. Waiting, during a hold, for something a
 * held thread must do would never end.
 */
#include "core/platform/ThreadStopper.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "support/ThreadProbe.h"

namespace pellora {
namespace {

using test::currentThreadId;

// Threads that count as fast as they can until the object goes.
class SpinningThreads {
public:
    // The vectors get their full size here and never grow, since the threads use their elements by
    // index and atomics cannot be moved. Returning only after every thread has counted means that
    // id() and count() are meaningful at once.
    explicit SpinningThreads(size_t count) : counters_(count), ids_(count) {
        for (size_t i = 0; i < count; ++i) {
            threads_.emplace_back([this, i] {
                ids_[i] = currentThreadId();
                while (!stop_.load(std::memory_order_relaxed)) {
                    counters_[i].fetch_add(1, std::memory_order_relaxed);
                }
            });
        }
        for (size_t i = 0; i < count; ++i) {
            // Past 0 means at least one count, and the wait also needs a published id.
            waitForProgress(i, 0);
        }
    }
    ~SpinningThreads() {
        // Must come before the joins, which would otherwise wait for loops that never end.
        stop_ = true;
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }

    size_t size() const { return threads_.size(); }
    pid_t id(size_t i) const { return ids_[i]; }
    long count(size_t i) const { return counters_[i].load(); }
    // Yields until the count exceeds past. There is no time limit, so a thread that is never
    // released shows up as a test that hangs.
    void waitForProgress(size_t i, long past) const {
        while (counters_[i].load() <= past || ids_[i].load() == 0) {
            std::this_thread::yield();
        }
    }

private:
    std::vector<std::atomic<long>> counters_;
    std::vector<std::atomic<pid_t>> ids_;
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// Returns threadCount() when the thread is not held, like an end iterator; callers test for a
// smaller index.
size_t heldIndexOf(const ThreadStopper& stopper, pid_t thread) {
    for (size_t i = 0; i < stopper.threadCount(); ++i) {
        if (stopper.threadId(i) == thread) {
            return i;
        }
    }
    return stopper.threadCount();
}

TEST(ThreadStopper, HoldsEveryOtherThreadUntilReleased) {
    SpinningThreads spinning(4);
    std::vector<long> counts;
    {
        const std::unique_ptr<ThreadStopper> stopper = ThreadStopper::stopOtherThreads();
        ASSERT_NE(stopper, nullptr);
        EXPECT_EQ(heldIndexOf(*stopper, currentThreadId()), stopper->threadCount()) << "the holder runs on";
        for (size_t i = 0; i < spinning.size(); ++i) {
            EXPECT_LT(heldIndexOf(*stopper, spinning.id(i)), stopper->threadCount()) << i;
            // Taken after the hold began, so any later difference means that the thread ran while
            // held.
            counts.push_back(spinning.count(i));
        }
        // Each thread soon sleeps in the handler; one that is not held counts on first.
        for (size_t i = 0; i < spinning.size(); ++i) {
            for (;;) {
                ASSERT_EQ(spinning.count(i), counts[i]) << "thread " << i << " ran while held";
                const std::optional<test::BlockedSyscall> call = test::blockedSyscall(spinning.id(i));
                // The counting loop makes no futex call of its own, so sleeping in one shows that
                // the thread is parked by the hold. Until then each round checks the count again.
                if (call && call->number == SYS_futex) {
                    break;
                }
                std::this_thread::yield();
            }
        }
    }
    for (size_t i = 0; i < spinning.size(); ++i) {
        spinning.waitForProgress(i, counts[i]);  // released: they count on
    }
}

// More threads than the room the first hold made (twice its threads plus 64, at least 256): the
// room grows, every thread is held, and the room it replaced is still reachable, not leaked.
TEST(ThreadStopper, HoldsMoreThreadsThanItFirstMadeRoomFor) {
    // The returned object is destroyed within this statement, so this hold ends at once and only
    // leaves its room behind.
    ASSERT_NE(ThreadStopper::stopOtherThreads(), nullptr);
    constexpr size_t kThreads = 150;
    std::mutex lock;
    std::condition_variable released;
    bool done = false;
    std::vector<std::atomic<pid_t>> ids(kThreads);
    std::atomic<size_t> started{0};
    std::vector<std::thread> threads;
    for (size_t i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
            ids[i] = currentThreadId();
            // Raised after the id is stored, so once started reaches kThreads every id can be
            // read.
            ++started;
            std::unique_lock<std::mutex> guard(lock);
            // The predicate covers spurious wake-ups and a thread that reaches the wait only after
            // done was set.
            released.wait(guard, [&] { return done; });
        });
    }
    while (started.load() < kThreads) {
        std::this_thread::yield();
    }
    {
        const std::unique_ptr<ThreadStopper> stopper = ThreadStopper::stopOtherThreads();
        ASSERT_NE(stopper, nullptr);
        // At least, not exactly: the process may have threads besides those started here.
        EXPECT_GE(stopper->threadCount(), kThreads);
        for (size_t i = 0; i < kThreads; ++i) {
            EXPECT_LT(heldIndexOf(*stopper, ids[i]), stopper->threadCount()) << i;
        }
    }
    {
        // Taken only after the hold has ended. A thread may be stopped while it owns this mutex,
        // and locking it then would wait for a thread that cannot run.
        std::lock_guard<std::mutex> guard(lock);
        done = true;
    }
    released.notify_all();
    for (std::thread& thread : threads) {
        thread.join();
    }
}

// A page of x86-64 code: read(fd, buffer, count) at two places, each then returning its own mark.
class TwoReads {
public:
    static constexpr size_t kFirst = 0x000;
    static constexpr size_t kSecond = 0x100;
    // The xor before the syscall instruction takes two bytes. The syscall takes two more, so a
    // thread blocked in the first copy has its instruction pointer at 0x004.
    static constexpr size_t kSyscallOffset = 2;

    TwoReads() {
        size_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        // Mapped writable to be filled in; the mprotect below then swaps write access for execute,
        // so the page is never both.
        void* page = mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        page_ = page == MAP_FAILED ? nullptr : static_cast<uint8_t*>(page);
        if (!page_) {
            return;
        }
        // xor eax, eax (read); syscall; mov eax, mark; ret
        const uint8_t code[] = {0x31, 0xC0, 0x0F, 0x05, 0xB8, 0x00, 0x00, 0x00, 0x00, 0xC3};
        for (const auto& [offset, mark] : {std::pair<size_t, uint8_t>{kFirst, 1}, {kSecond, 2}}) {
            std::memcpy(page_ + offset, code, sizeof code);
            // Byte 5 is the low byte of the value loaded by mov: 2 for xor, 2 for syscall and 1
            // for the opcode come before it. The other three bytes stay 0, so the copy returns 1
            // or 2.
            page_[offset + 5] = mark;
        }
        mprotect(page_, size_, PROT_READ | PROT_EXEC);
    }
    ~TwoReads() {
        if (page_) {
            munmap(page_, size_);
        }
    }

    bool valid() const { return page_ != nullptr; }
    uintptr_t at(size_t offset) const { return reinterpret_cast<uintptr_t>(page_) + offset; }
    // The calling convention already puts fd, buffer and count where the read call expects them,
    // so the code only sets eax. The result is the mark of the copy that finished, not the number
    // of bytes read.
    long call(size_t offset, int fd, void* buffer) const {
        using Read = long (*)(int, void*, size_t);
        return reinterpret_cast<Read>(page_ + offset)(fd, buffer, 1);
    }

private:
    uint8_t* page_ = nullptr;
    size_t size_ = 0;
};

TEST(ThreadStopper, HeldThreadResumesWhereItsInstructionPointerWasMoved) {
#if !defined(__x86_64__)
    GTEST_SKIP() << "the test code is x86-64";
#else
    TwoReads code;
    ASSERT_TRUE(code.valid());
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    std::atomic<pid_t> readerId{0};
    // Plain variables are enough for mark and received: the reader writes them and the test looks
    // only after join.
    long mark = 0;
    char received = 0;
    std::thread reader([&] {
        readerId = currentThreadId();
        mark = code.call(TwoReads::kFirst, pipeFds[0], &received);
    });
    while (readerId.load() == 0) {
        std::this_thread::yield();
    }
    // Waits for the address just after the syscall, 0x000 + 2 + 2, so that the hold interrupts a
    // read that is really blocked.
    test::waitUntilBlockedAt(readerId, code.at(TwoReads::kFirst + TwoReads::kSyscallOffset + 2));
    {
        const std::unique_ptr<ThreadStopper> stopper = ThreadStopper::stopOtherThreads();
        ASSERT_NE(stopper, nullptr);
        const size_t held = heldIndexOf(*stopper, readerId);
        ASSERT_LT(held, stopper->threadCount());
        // The interrupted read is restarted: the thread goes on at the syscall instruction.
        EXPECT_EQ(stopper->instructionPointer(held), code.at(TwoReads::kFirst + TwoReads::kSyscallOffset));
        // Moves the thread to 0x102, past the xor of the second copy. The call number and
        // arguments are still in the registers for the restart, so the same read is issued from
        // there.
        stopper->setInstructionPointer(held, code.at(TwoReads::kSecond + TwoReads::kSyscallOffset));
    }
    // Written only after the release. The pipe was empty until now, so the read could not complete
    // in the first copy.
    ASSERT_EQ(write(pipeFds[1], "x", 1), 1);
    reader.join();
    EXPECT_EQ(mark, 2) << "the thread finished in the second copy";
    EXPECT_EQ(received, 'x') << "and its read completed there";
    close(pipeFds[0]);
    close(pipeFds[1]);
#endif
}

// A thread that never answers: the hold fails within its time-out and lets the others go, and
// the signal still pending for that thread is dropped rather than ending the process.
TEST(ThreadStopper, FailsAndReleasesAllWhenAThreadDoesNotAnswer) {
    SpinningThreads spinning(2);
    auto blocking = std::make_unique<test::SignalBlockingThread>();
    EXPECT_EQ(ThreadStopper::stopOtherThreads(std::chrono::milliseconds(100)), nullptr);
    for (size_t i = 0; i < spinning.size(); ++i) {
        // The count is taken after the failed hold, so only fresh progress satisfies the wait.
        spinning.waitForProgress(i, spinning.count(i));
    }
    blocking->letGo();  // its pending signal would arrive now
    blocking.reset();
    // The failed attempt must leave no state behind that blocks the next one.
    EXPECT_NE(ThreadStopper::stopOtherThreads(), nullptr) << "a later hold succeeds";
}

// Expected to stay 0: the host's handler must never run on account of a hold.
int hostSignalCount = 0;
void hostHandler(int) {
    ++hostSignalCount;
}

// The signal is borrowed from those the process leaves alone, and every disposition is as it was
// afterwards.
TEST(ThreadStopper, LeavesTheProcesssSignalHandlingAsItWas) {
    struct sigaction host {};
    host.sa_handler = hostHandler;
    struct sigaction hostBefore {};
    // Installed before the snapshot below, so the comparison covers a handled signal too. The
    // earlier disposition is kept and put back at the end.
    ASSERT_EQ(sigaction(SIGRTMAX, &host, &hostBefore), 0);
    // Indexed by signal number, hence the extra element; entries below SIGRTMIN are not used.
    std::vector<struct sigaction> before(SIGRTMAX + 1);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        sigaction(signal, nullptr, &before[signal]);
    }
    {
        SpinningThreads spinning(2);
        // Declared after spinning and so destroyed first. In the other order the destructor of
        // spinning would join threads that are still held.
        const std::unique_ptr<ThreadStopper> stopper = ThreadStopper::stopOtherThreads();
        ASSERT_NE(stopper, nullptr);
        struct sigaction during {};
        sigaction(SIGRTMAX, nullptr, &during);
        EXPECT_EQ(during.sa_handler, hostHandler) << "a signal the host handles is not taken";
    }
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
        SCOPED_TRACE(signal);
        struct sigaction after {};
        sigaction(signal, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before[signal].sa_handler);
        // Limits the comparison to flags that change how a signal is handled, so bits that the C
        // library or kernel sets for its own use do not matter.
        constexpr int kMeaningful = SA_SIGINFO | SA_RESTART | SA_ONSTACK | SA_NODEFER | SA_RESETHAND;
        EXPECT_EQ(after.sa_flags & kMeaningful, before[signal].sa_flags & kMeaningful);
    }
    EXPECT_EQ(hostSignalCount, 0);
    sigaction(SIGRTMAX, &hostBefore, nullptr);
}

}  // namespace
}  // namespace pellora
