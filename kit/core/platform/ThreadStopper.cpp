#include "core/platform/ThreadStopper.h"

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "core/platform/Futex.h"

namespace pellora {

namespace {

pid_t currentThreadId() {
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// Writes value in decimal at out; returns the end.
char* appendDecimal(char* out, unsigned long value) {
    char digits[24];
    size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0) {
        *out++ = digits[--count];
    }
    return out;
}

// Calls visit with the id of every thread of the process, without allocating: it runs while
// other threads are held and may hold the allocator's lock. False when the list cannot be read.
template <typename Visit>
bool forEachThread(Visit visit) {
    const int folder = open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return false;
    }
    alignas(8) char buffer[4096];
    bool ok = true;
    for (;;) {
        const long count = syscall(SYS_getdents64, folder, buffer, sizeof buffer);
        if (count <= 0) {
            ok = count == 0;
            break;
        }
        for (long at = 0; at < count;) {
            // struct linux_dirent64: inode (8 bytes), offset (8), record length (2), type (1), name.
            unsigned short length;
            std::memcpy(&length, buffer + at + 16, sizeof length);
            pid_t thread = 0;
            for (const char* digit = buffer + at + 19; *digit >= '0' && *digit <= '9'; ++digit) {
                thread = thread * 10 + (*digit - '0');
            }
            if (thread > 0) {
                visit(thread);
            }
            at += length;
        }
    }
    close(folder);
    return ok;
}

// Whether a thread has ended (or is a zombie that no signal reaches any more).
bool threadIsGone(pid_t thread) {
    char path[64] = "/proc/self/task/";
    char* end = appendDecimal(path + std::strlen(path), static_cast<unsigned long>(thread));
    std::memcpy(end, "/stat", 6);
    const int file = open(path, O_RDONLY | O_CLOEXEC);
    if (file < 0) {
        return errno == ENOENT || errno == ESRCH;
    }
    char text[512];
    const ssize_t length = read(file, text, sizeof text - 1);
    close(file);
    if (length <= 0) {
        return true;
    }
    text[length] = '\0';
    // "tid (name) S ...": the name may hold spaces and parentheses; the state follows the last ')'.
    const char* nameEnd = std::strrchr(text, ')');
    return nameEnd && nameEnd[1] == ' ' && (nameEnd[2] == 'Z' || nameEnd[2] == 'X');
}

// A real-time signal this process leaves at its default action; 0 when there is none.
int pickFreeSignal() {
    for (int signal = SIGRTMAX; signal >= SIGRTMIN; --signal) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            return signal;
        }
    }
    return 0;
}

// A signalled thread's progress, tagged with the hold it belongs to, so that a late handler of
// an earlier hold can never claim an entry of the current one.
enum Progress : uint64_t { kSignalled, kClaimed, kHeld, kGone };

uint64_t tag(uint32_t generation, Progress progress) {
    return static_cast<uint64_t>(generation) << 2 | progress;
}

struct SignalledThread {
    std::atomic<pid_t> id{0};
    std::atomic<uint64_t> progress{0};
    ucontext_t* context = nullptr;  // written between kClaimed and kHeld
};

// The entries of all holds. A table that grows is replaced, never freed: a late handler may
// still be reading the old one. The new table keeps a pointer to the one it replaced, so every
// table stays reachable (the tables at most double the room of the largest).
struct ThreadTable {
    ThreadTable(size_t size, ThreadTable* replaced)
        : capacity(size), threads(new SignalledThread[size]), previous(replaced) {}
    const size_t capacity;
    const std::unique_ptr<SignalledThread[]> threads;
    ThreadTable* const previous;
};

// A signal's value: the hold's generation above the entry's index.
constexpr unsigned kIndexBits = 20;
constexpr uintptr_t kIndexMask = (uintptr_t(1) << kIndexBits) - 1;

std::mutex holdMutex;
std::atomic<ThreadTable*> table{nullptr};
std::atomic<uint32_t> generations{0};
std::atomic<uint32_t> activeGeneration{0};    // 0: no hold under way
std::atomic<uint32_t> releasedGeneration{0};  // threads of holds up to this one may go
std::atomic<uint32_t> acknowledgements{0};
std::atomic<uint32_t> threadsInHandler{0};
struct sigaction previousAction {};

uintptr_t signalValue(uint32_t generation, size_t index) {
    return static_cast<uintptr_t>(generation) << kIndexBits | index;
}

// Runs on each thread being held: tells the holder where the thread was, then sleeps until it
// is released. A signal of an earlier hold, or one not sent by this process, does nothing.
void onHoldSignal(int, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    threadsInHandler.fetch_add(1);
    const uint32_t generation = activeGeneration.load();
    ThreadTable* threads = table.load();
    const uintptr_t value = reinterpret_cast<uintptr_t>(info->si_value.sival_ptr);
    const size_t index = value & kIndexMask;
    if (generation != 0 && info->si_code == SI_QUEUE && info->si_pid == getpid() && threads &&
        value == signalValue(generation, index) && index < threads->capacity &&
        threads->threads[index].id.load() == currentThreadId()) {
        SignalledThread& self = threads->threads[index];
        uint64_t expected = tag(generation, kSignalled);
        if (self.progress.compare_exchange_strong(expected, tag(generation, kClaimed))) {
            self.context = static_cast<ucontext_t*>(context);
            self.progress.store(tag(generation, kHeld));
            acknowledgements.fetch_add(1);
            futexWakeAll(acknowledgements);
            for (uint32_t released = releasedGeneration.load();
                 static_cast<int32_t>(released - generation) < 0; released = releasedGeneration.load()) {
                futexWait(releasedGeneration, released);
            }
        }
    }
    errno = savedErrno;
    // Last: from here on the thread only returns. It wakes no one, or it would run on in this
    // code after a waiter saw it leave.
    threadsInHandler.fetch_sub(1);
}

// Makes room for count entries before any signal is sent.
ThreadTable* tableFor(size_t count) {
    ThreadTable* current = table.load();
    if (current && current->capacity >= count) {
        return current;
    }
    auto* grown = new ThreadTable(std::max<size_t>(count, current ? current->capacity * 2 : 256), current);
    table.store(grown);  // the old table stays allocated for late readers
    return grown;
}

}  // namespace

std::unique_ptr<ThreadStopper> ThreadStopper::stopOtherThreads(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(holdMutex);
    size_t threads = 0;
    if (!forEachThread([&threads](pid_t) { ++threads; })) {
        return nullptr;
    }
    const int signal = pickFreeSignal();
    if (signal == 0) {
        return nullptr;
    }
    // Room for the threads started while the others are being stopped.
    tableFor(threads * 2 + 64);
    uint32_t generation = generations.fetch_add(1) + 1;
    if (generation == 0) {
        generation = generations.fetch_add(1) + 1;
    }
    std::unique_ptr<ThreadStopper> stopper(new ThreadStopper(std::move(lock), signal, generation));
    stopper->held_.reserve(table.load()->capacity);
    if (!stopper->holdAll(timeout)) {
        return nullptr;
    }
    return stopper;
}

void ThreadStopper::waitUntilAllLeft() {
    // Released threads only need to be scheduled once: no sleep.
    while (threadsInHandler.load() != 0) {
        sched_yield();
    }
}

ThreadStopper::ThreadStopper(std::unique_lock<std::mutex> lock, int signal, uint32_t generation)
    : lock_(std::move(lock)), signal_(signal), generation_(generation) {}

ThreadStopper::~ThreadStopper() {
    release();
}

bool ThreadStopper::holdAll(std::chrono::milliseconds timeout) {
    struct sigaction action {};
    action.sa_sigaction = onHoldSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART | SA_ONSTACK;
    // Nothing else runs on a held thread: other signals wait until it is released.
    sigfillset(&action.sa_mask);
    if (sigaction(signal_, &action, &previousAction) != 0) {
        return false;
    }
    installed_ = true;
    activeGeneration.store(generation_);
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Threads that are running may start others: list again until a round finds none new.
    for (;;) {
        bool foundNew = false;
        if (!signalNewThreads(foundNew) || !waitForAcknowledgements(deadline)) {
            return false;  // the destructor lets every thread go
        }
        if (!foundNew) {
            break;
        }
    }
    const ThreadTable& threads = *table.load();
    for (size_t i = 0; i < signalled_; ++i) {
        if (threads.threads[i].progress.load() == tag(generation_, kHeld)) {
            held_.push_back(i);
        }
    }
    return true;
}

bool ThreadStopper::signalNewThreads(bool& foundNew) {
    const pid_t self = currentThreadId();
    const pid_t process = getpid();
    ThreadTable& threads = *table.load();
    bool ok = true;
    const bool listed = forEachThread([&](pid_t thread) {
        SignalledThread* const begin = threads.threads.get();
        if (!ok || thread == self ||
            std::any_of(begin, begin + signalled_,
                        [thread](const SignalledThread& entry) { return entry.id.load() == thread; })) {
            return;
        }
        if (signalled_ == threads.capacity) {
            ok = false;
            return;
        }
        const size_t index = signalled_++;
        foundNew = true;
        SignalledThread& entry = threads.threads[index];
        entry.id.store(thread);
        entry.progress.store(tag(generation_, kSignalled));
        siginfo_t info{};
        info.si_signo = signal_;
        info.si_code = SI_QUEUE;
        info.si_pid = process;
        info.si_uid = getuid();
        info.si_value.sival_ptr = reinterpret_cast<void*>(signalValue(generation_, index));
        if (syscall(SYS_rt_tgsigqueueinfo, process, thread, signal_, &info) != 0) {
            if (errno == ESRCH) {
                entry.progress.store(tag(generation_, kGone));
            } else {
                ok = false;
            }
        }
    });
    return listed && ok;
}

bool ThreadStopper::waitForAcknowledgements(std::chrono::steady_clock::time_point deadline) {
    // Threads that end before they see the signal never answer: the list is checked now and then.
    constexpr auto kRecheck = std::chrono::milliseconds(10);
    ThreadTable& threads = *table.load();
    const auto waiting = [&](size_t i) {
        const uint64_t progress = threads.threads[i].progress.load();
        return progress != tag(generation_, kHeld) && progress != tag(generation_, kGone);
    };
    for (;;) {
        const uint32_t seen = acknowledgements.load();
        size_t pending = 0;
        for (size_t i = 0; i < signalled_; ++i) {
            pending += waiting(i) ? 1 : 0;
        }
        if (pending == 0) {
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return false;
        }
        futexWait(acknowledgements, seen, std::min<std::chrono::nanoseconds>(deadline - now, kRecheck));
        if (acknowledgements.load() != seen) {
            continue;
        }
        for (size_t i = 0; i < signalled_; ++i) {
            uint64_t expected = tag(generation_, kSignalled);
            if (waiting(i) && threadIsGone(threads.threads[i].id.load())) {
                threads.threads[i].progress.compare_exchange_strong(expected, tag(generation_, kGone));
            }
        }
    }
}

void ThreadStopper::release() {
    if (!installed_) {
        return;
    }
    // A handler that starts from now on does nothing; the held ones go on.
    activeGeneration.store(0);
    releasedGeneration.store(generation_);
    futexWakeAll(releasedGeneration);
    // A signal still pending (a thread that never answered) is discarded, not delivered to the
    // default action, which would end the process.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(signal_, &ignore, nullptr);
    sigaction(signal_, &previousAction, nullptr);
    installed_ = false;
    held_.clear();
}

pid_t ThreadStopper::threadId(size_t thread) const {
    return table.load()->threads[held_.at(thread)].id.load();
}

// The saved registers lie in the signal frame on the held thread's stack.
__attribute__((no_sanitize("address"))) uintptr_t ThreadStopper::instructionPointer(size_t thread) const {
    const mcontext_t& registers = table.load()->threads[held_.at(thread)].context->uc_mcontext;
#if defined(__x86_64__)
    return static_cast<uintptr_t>(registers.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<uintptr_t>(registers.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<uintptr_t>(registers.pc);
#else
    (void)registers;
    return 0;
#endif
}

__attribute__((no_sanitize("address"))) void ThreadStopper::setInstructionPointer(size_t thread,
                                                                                  uintptr_t address) {
    mcontext_t& registers = table.load()->threads[held_.at(thread)].context->uc_mcontext;
#if defined(__x86_64__)
    registers.gregs[REG_RIP] = static_cast<greg_t>(address);
#elif defined(__i386__)
    registers.gregs[REG_EIP] = static_cast<greg_t>(address);
#elif defined(__aarch64__)
    registers.pc = address;
#else
    (void)registers;
    (void)address;
#endif
}

}  // namespace pellora
