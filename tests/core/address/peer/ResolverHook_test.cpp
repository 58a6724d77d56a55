#include "core/address/ResolverHook.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <linux/futex.h>
#include <netdb.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/RegistryStore.h"
#include "pellora/INimbModule.h"
#include "support/TestDeployment.h"
#include "support/ThreadProbe.h"

namespace pellora {
namespace {

using Bytes = std::vector<uint8_t>;

// How many bytes of getaddrinfo are compared: more than any patch covers.
constexpr size_t kWatchedBytes = 32;

struct Answer {
    int status = -1;
    int family = 0;
    std::string address;
    int port = 0;
    Bytes socketAddress;  // the whole first result's address, as returned
};

Answer lookup(const char* name, int family = AF_INET, int flags = 0) {
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    addrinfo* result = nullptr;
    Answer answer;
    answer.status = getaddrinfo(name, "8443", &hints, &result);
    if (answer.status == 0 && result) {
        char text[INET6_ADDRSTRLEN] = {};
        answer.family = result->ai_family;
        if (result->ai_family == AF_INET) {
            const auto* address = reinterpret_cast<const sockaddr_in*>(result->ai_addr);
            inet_ntop(AF_INET, &address->sin_addr, text, sizeof text);
            answer.port = ntohs(address->sin_port);
        } else if (result->ai_family == AF_INET6) {
            const auto* address = reinterpret_cast<const sockaddr_in6*>(result->ai_addr);
            inet_ntop(AF_INET6, &address->sin6_addr, text, sizeof text);
            answer.port = ntohs(address->sin6_port);
        }
        answer.address = text;
        const auto* raw = reinterpret_cast<const uint8_t*>(result->ai_addr);
        answer.socketAddress.assign(raw, raw + result->ai_addrlen);
    }
    if (result) {
        freeaddrinfo(result);
    }
    return answer;
}

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Every test that may patch libc runs here: the hook comes out again however the test ends, and
// libc's getaddrinfo must then hold its original bytes. The registry store is a file of the
// test's own, empty unless the test writes it.
class ResolverHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        registryFile_ = folder_.filePath("registry.ini").toStdString();
        deployment_ = std::make_unique<test::TestDeployment>(
            test::TestDeployment::Entries{{"platform/registry_file", registryFile_}});
        reloadResolverHookSwitch();
        target_ = static_cast<const uint8_t*>(resolverHookTarget());
        ASSERT_NE(target_, nullptr) << "libc's getaddrinfo was not found";
        original_ = libcBytes();
    }

    void TearDown() override {
        uninstallResolverHook();
        setResolverHookEnabled(false);
        if (target_) {
            EXPECT_EQ(libcBytes(), original_) << "getaddrinfo has its original bytes back";
        }
    }

    void hook() {
        setResolverHookEnabled(true);
        installResolverHook();
    }

    Bytes libcBytes() const { return Bytes(target_, target_ + kWatchedBytes); }

    QTemporaryDir folder_;
    std::string registryFile_;
    std::unique_ptr<test::TestDeployment> deployment_;
    const uint8_t* target_ = nullptr;
    Bytes original_;
};

TEST_F(ResolverHookTest, InstallPatchesLibcAndUninstallRestoresIt) {
    EXPECT_FALSE(isResolverHookActive());
    hook();
    ASSERT_TRUE(isResolverHookActive());
    EXPECT_EQ(target_[0], 0xE9);
    EXPECT_NE(libcBytes(), original_);
    installResolverHook();  // attached already: nothing changes
    EXPECT_EQ(lookup("localhost").status, 0);

    uninstallResolverHook();
    EXPECT_FALSE(isResolverHookActive());
    EXPECT_EQ(libcBytes(), original_);

    hook();  // a later start attaches again
    EXPECT_TRUE(isResolverHookActive());
    EXPECT_EQ(target_[0], 0xE9);
    EXPECT_EQ(lookup("localhost").status, 0);
}

TEST_F(ResolverHookTest, OverrideAnswersLookupsOfNamesContainingTheHost) {
    const Answer real = lookup("localhost");
    ASSERT_EQ(real.status, 0);
    ASSERT_EQ(real.family, AF_INET);
    hook();
    ASSERT_TRUE(isResolverHookActive());

    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> overrides;  // added in this order
        const char* asked;
        const char* expected;  // null: the real answer
    } cases[] = {
        {"exact name", {{"localhost", "127.0.0.2"}}, "localhost", "127.0.0.2"},
        {"longer name containing the host", {{"local", "127.0.0.3"}}, "localhost", "127.0.0.3"},
        {"case matters", {{"localhost", "127.0.0.2"}}, "LOCALHOST", nullptr},
        {"other host", {{"otherhost", "127.0.0.2"}}, "localhost", nullptr},
        {"first in key order wins, not first added",
         {{"localhost", "127.0.0.3"}, {"local", "127.0.0.5"}, {"host", "127.0.0.4"}},
         "localhost",
         "127.0.0.4"},
        {"replaced", {{"localhost", "127.0.0.2"}, {"localhost", "127.0.0.6"}}, "localhost", "127.0.0.6"},
        {"not an IPv4 address", {{"localhost", "local.host"}}, "localhost", nullptr},
        {"a bad address drops the override",
         {{"localhost", "127.0.0.2"}, {"localhost", "::1"}},
         "localhost",
         nullptr},
        {"empty address", {{"localhost", ""}}, "localhost", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [host, address] : c.overrides) {
            addResolverOverride(host, address);
        }
        const Answer answer = lookup(c.asked);
        EXPECT_EQ(answer.status, 0);
        EXPECT_EQ(answer.family, AF_INET);
        EXPECT_EQ(answer.address, c.expected ? c.expected : real.address);
        EXPECT_EQ(answer.port, 8443) << "the port stays";
        for (const auto& [host, address] : c.overrides) {
            removeResolverOverride(host);
        }
        EXPECT_EQ(lookup(c.asked).address, real.address) << "removed overrides no longer apply";
    }
}

TEST_F(ResolverHookTest, FirstResultOfAnotherFamilyOrAFailedLookupStaysUnchanged) {
    // An IPv6 lookup of localhost answers ::1 or, with AI_V4MAPPED, the mapped IPv4 address.
    const Answer ipv6 = lookup("localhost", AF_INET6, AI_V4MAPPED);
    const Answer failed = lookup("localhost", AF_INET, AI_NUMERICHOST);
    ASSERT_NE(failed.status, 0);
    hook();
    addResolverOverride("localhost", "127.0.0.2");
    ASSERT_EQ(lookup("localhost").address, "127.0.0.2");

    const Answer failedHooked = lookup("localhost", AF_INET, AI_NUMERICHOST);
    EXPECT_EQ(failedHooked.status, failed.status);
    EXPECT_TRUE(failedHooked.address.empty());
    if (ipv6.status != 0) {
        GTEST_SKIP() << "localhost has no IPv6 answer on this machine";
    }
    const Answer ipv6Hooked = lookup("localhost", AF_INET6, AI_V4MAPPED);
    EXPECT_EQ(ipv6Hooked.status, 0);
    EXPECT_EQ(ipv6Hooked.family, AF_INET6);
    EXPECT_EQ(ipv6Hooked.socketAddress, ipv6.socketAddress);
}

TEST_F(ResolverHookTest, OverridesTakeEffectOnlyWhileTheHookIsActive) {
    const Answer real = lookup("localhost");
    ASSERT_EQ(real.status, 0);

    setResolverHookEnabled(true);
    EXPECT_FALSE(isResolverHookActive()) << "enabled but not attached";
    addResolverOverride("localhost", "127.0.0.2");  // dropped: not active
    installResolverHook();
    ASSERT_TRUE(isResolverHookActive());
    EXPECT_EQ(lookup("localhost").address, real.address);

    addResolverOverride("localhost", "127.0.0.2");
    EXPECT_EQ(lookup("localhost").address, "127.0.0.2");
    setResolverHookEnabled(false);
    EXPECT_FALSE(isResolverHookActive());
    EXPECT_EQ(lookup("localhost").address, real.address) << "a disabled detour passes lookups through";
    removeResolverOverride("localhost");  // not active: the entry stays
    setResolverHookEnabled(true);
    EXPECT_EQ(lookup("localhost").address, "127.0.0.2");

    uninstallResolverHook();
    EXPECT_EQ(lookup("localhost").address, real.address);
    installResolverHook();
    EXPECT_EQ(lookup("localhost").address, real.address) << "release emptied the overrides";
}

TEST_F(ResolverHookTest, SwitchInTheRegistryStoreKeepsLibcUntouched) {
    const Answer real = lookup("localhost");
    ASSERT_EQ(real.status, 0);
    // Only the number 1 is the switch; a text, even "1", is not.
    const struct {
        const char* name;
        std::optional<long long> number;
        std::optional<std::string> text;
        bool patched;
    } cases[] = {{"number 1", 1, std::nullopt, false}, {"number 0", 0, std::nullopt, true},
                 {"number 2", 2, std::nullopt, true},  {"text yes", std::nullopt, "yes", true},
                 {"text 1", std::nullopt, "1", true},  {"no value", std::nullopt, std::nullopt, true}};
    RegistryStore store(registryFile_);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.number) {
            ASSERT_TRUE(store.writeInt(kResolverHookKeyPath, kResolverHookSwitchName, *c.number));
        } else if (c.text) {
            ASSERT_TRUE(store.writeString(kResolverHookKeyPath, kResolverHookSwitchName, *c.text));
        } else {
            ASSERT_TRUE(store.removeValue(kResolverHookKeyPath, kResolverHookSwitchName));
        }
        reloadResolverHookSwitch();
        hook();
        EXPECT_EQ(isResolverHookActive(), c.patched);
        EXPECT_EQ(libcBytes() != original_, c.patched);
        addResolverOverride("localhost", "127.0.0.2");
        EXPECT_EQ(lookup("localhost").address, c.patched ? "127.0.0.2" : real.address);
        uninstallResolverHook();
        EXPECT_EQ(libcBytes(), original_);
    }
}

TEST_F(ResolverHookTest, LookupsRunWhileOverridesChange) {
    const Answer real = lookup("localhost");
    ASSERT_EQ(real.status, 0);
    hook();
    ASSERT_TRUE(isResolverHookActive());
    std::atomic<bool> stop{false};
    std::thread writer([&stop] {
        while (!stop) {
            addResolverOverride("localhost", "127.0.0.2");
            addResolverOverride("other.test", "127.0.0.3");
            removeResolverOverride("localhost");
        }
    });
    std::vector<std::thread> readers;
    std::atomic<int> unexpected{0};
    for (int i = 0; i < 4; ++i) {
        readers.emplace_back([&] {
            for (int n = 0; n < 100; ++n) {
                const Answer answer = lookup("localhost");
                if (answer.status != 0 || (answer.address != real.address && answer.address != "127.0.0.2")) {
                    ++unexpected;
                }
            }
        });
    }
    for (std::thread& reader : readers) {
        reader.join();
    }
    stop = true;
    writer.join();
    EXPECT_EQ(unexpected, 0);
}

TEST_F(ResolverHookTest, ModuleStartPatchesAndReleaseRestores) {
    INimbModule* module = GetNimbModule();
    EXPECT_TRUE(isResolverHookActive());
    EXPECT_EQ(target_[0], 0xE9);
    EXPECT_TRUE(module->release());
    EXPECT_FALSE(isResolverHookActive());
    EXPECT_EQ(libcBytes(), original_);
}

// Threads that call getaddrinfo in a loop until the object goes. Most calls fail at once (no
// name and no service), so that the threads spend much of their time in its first instructions;
// each round ends with a lookup of a numeric address, which never leaves the process, and must
// answer the address itself or, while the hook is in, its override. A call during which the first
// byte of getaddrinfo changed was in flight, held somewhere on its way, while the patch went in
// or out: those calls are what the threads are there for, and they are counted.
class LookupLoop {
public:
    static constexpr const char* kName = "127.0.0.1";
    static constexpr const char* kOverride = "127.0.0.9";

    LookupLoop(int count, const uint8_t* watched) : watched_(watched) {
        for (int i = 0; i < count; ++i) {
            threads_.emplace_back([this] { run(); });
        }
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this, count] { return running_ == count; });
    }
    ~LookupLoop() {
        stop_ = true;
        for (std::thread& thread : threads_) {
            thread.join();
        }
    }

    // Returns once the threads have gone round their loop count more times between them.
    void waitForRounds(long count) {
        std::unique_lock<std::mutex> lock(mutex_);
        const long target = rounds_ + count;
        wanted_ = target;
        changed_.wait(lock, [this, target] { return rounds_ >= target; });
        wanted_ = std::numeric_limits<long>::max();
    }

    long unexpected() const { return unexpected_; }
    // Calls that were in flight while the jump went in, and while the original bytes came back.
    long callsAcrossInstalls() const { return acrossInstalls_; }
    long callsAcrossRemovals() const { return acrossRemovals_; }

private:
    static constexpr int kQuickCallsPerRound = 256;
    static constexpr uint8_t kJump = 0xE9;

    uint8_t watchedByte() const { return __atomic_load_n(watched_, __ATOMIC_ACQUIRE); }

    void run() {
        bool started = false;
        while (!stop_.load(std::memory_order_relaxed)) {
            for (int i = 0; i < kQuickCallsPerRound; ++i) {
                const uint8_t before = watchedByte();
                addrinfo* none = nullptr;
                if (getaddrinfo(nullptr, nullptr, nullptr, &none) != EAI_NONAME) {
                    ++unexpected_;
                }
                const uint8_t after = watchedByte();
                if (before != after) {
                    ++(after == kJump ? acrossInstalls_ : acrossRemovals_);
                }
            }
            const Answer answer = lookup(kName, AF_INET, AI_NUMERICHOST);
            if (answer.status != 0 || (answer.address != kName && answer.address != kOverride)) {
                ++unexpected_;
            }
            if (++rounds_ >= wanted_ || !started) {
                std::lock_guard<std::mutex> lock(mutex_);
                running_ += started ? 0 : 1;
                started = true;
                changed_.notify_all();
            }
        }
    }

    const uint8_t* const watched_;
    std::vector<std::thread> threads_;
    std::atomic<bool> stop_{false};
    std::atomic<long> unexpected_{0};
    std::atomic<long> acrossInstalls_{0};
    std::atomic<long> acrossRemovals_{0};
    std::atomic<long> rounds_{0};
    std::atomic<long> wanted_{std::numeric_limits<long>::max()};
    std::mutex mutex_;
    std::condition_variable changed_;
    int running_ = 0;
};

// A host whose threads resolve names while the module starts and is released, many times over:
// no thread may run a prologue that is half old and half new, a trampoline that is still being
// written, or one that is filled again under it; and each removal that reports success gives
// libc its bytes back. Between the changes the threads go on resolving, through the hook and
// without it. The run lasts until enough calls were caught in flight by changes each way: on a
// busy machine a change may find a thread that does not stop in time, and by design the hook
// then stays as it was, so the number of changes is no measure.
//
// Not in the thread sanitizer's run: its runtime keeps a helper thread that blocks every signal,
// so no thread can be held there and the hook, by design, stays off.
TEST_F(ResolverHookTest, InstallAndRemoveWhileThreadsResolveNames) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr long kCallsAcrossEachWay = 1000;  // each change is several times slower there
#else
    constexpr long kCallsAcrossEachWay = 2000;
#endif
    constexpr long kRoundsBetweenChanges = 4;
    hook();
    ASSERT_TRUE(isResolverHookActive()) << "the hook goes in while no other thread runs";
    ASSERT_TRUE(uninstallResolverHook());
    long cycles = 0;
    {
        LookupLoop threads(32, target_);
        while (threads.callsAcrossInstalls() < kCallsAcrossEachWay ||
               threads.callsAcrossRemovals() < kCallsAcrossEachWay) {
            ++cycles;
            hook();
            if (isResolverHookActive()) {
                addResolverOverride(LookupLoop::kName, LookupLoop::kOverride);
            } else {
                ASSERT_EQ(libcBytes(), original_) << "an install that failed left libc untouched";
            }
            threads.waitForRounds(kRoundsBetweenChanges);
            if (uninstallResolverHook()) {
                ASSERT_EQ(libcBytes(), original_) << "after " << cycles << " cycles";
            } else {
                ASSERT_EQ(target_[0], 0xE9) << "a removal that failed left the patch in";
            }
            threads.waitForRounds(kRoundsBetweenChanges);
            ASSERT_EQ(threads.unexpected(), 0) << "after " << cycles << " cycles";
        }
        RecordProperty("cycles", std::to_string(cycles));
    }
    EXPECT_TRUE(uninstallResolverHook()) << "with the threads gone, the patch comes out";
    EXPECT_EQ(libcBytes(), original_);
}

// libpellora.so as built beside the tests; empty when it is not.
[[maybe_unused]] std::string builtLibrary() {
    const QString library =
        QFileInfo(QFile::symLinkTarget("/proc/self/exe")).absoluteDir().filePath("../lib/libpellora.so");
    return QFile::exists(library) ? QFileInfo(library).canonicalFilePath().toStdString() : std::string();
}

// The library as a host loads it: a host that never releases the module still finds libc as it
// was once the library is gone.
TEST_F(ResolverHookTest, LibraryUnloadTakesThePatchOut) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer runtime keeps unloaded libraries' allocations; see the plain build";
#else
    const std::string path = builtLibrary();
    if (path.empty()) {
        GTEST_SKIP() << "libpellora.so is not built beside the tests";
    }
    // The library's own deployment settings point at this test's empty registry store.
    ScopedEnvironment deployment("PELLORA_DEPLOYMENT", deployment_->path());
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto getModule = reinterpret_cast<INimbModule* (*)()>(dlsym(handle, "GetNimbModule"));
    ASSERT_NE(getModule, nullptr);
    ASSERT_NE(getModule(), nullptr);
    EXPECT_EQ(target_[0], 0xE9) << "the library's start-up patched getaddrinfo";
    EXPECT_EQ(lookup("localhost").status, 0);
    ASSERT_EQ(dlclose(handle), 0);
    if (void* still = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
        dlclose(still);
        GTEST_SKIP() << "the library stays loaded after dlclose";
    }
    EXPECT_EQ(libcBytes(), original_);
    EXPECT_EQ(lookup("localhost").status, 0);
#endif
}

// A host thread that cannot be stopped (it blocks every signal) might stand anywhere in
// getaddrinfo: the hook stays off, libc untouched, and requests pin addresses instead.
TEST_F(ResolverHookTest, HookStaysOffWhileAThreadCannotBeStopped) {
    {
        test::SignalBlockingThread blocking;
        hook();
        EXPECT_FALSE(isResolverHookActive());
        EXPECT_EQ(libcBytes(), original_);
    }
    hook();
    EXPECT_TRUE(isResolverHookActive()) << "the refused attempt left nothing behind";
}

// A removal that cannot hold a thread leaves the patch in and says so; the patch comes out at the
// next chance: the next removal, an install that the switch forbids, a release of the module after
// its shut-down.
TEST_F(ResolverHookTest, ARemovalThatCouldNotBeMadeIsMadeLater) {
    RegistryStore store(registryFile_);
    INimbModule* module = nullptr;
    const struct {
        const char* name;
        std::function<void()> install;
        std::function<bool()> remove;  // true when it reports the patch out
        std::function<bool()> later;
    } cases[] = {
        {"the next removal", [this] { hook(); }, uninstallResolverHook, uninstallResolverHook},
        {"an install that the switch forbids", [this] { hook(); }, uninstallResolverHook,
         [&store] {
             EXPECT_TRUE(store.writeInt(kResolverHookKeyPath, kResolverHookSwitchName, 1));
             reloadResolverHookSwitch();
             installResolverHook();
             EXPECT_TRUE(store.removeValue(kResolverHookKeyPath, kResolverHookSwitchName));
             reloadResolverHookSwitch();
             return !isResolverHookActive();
         }},
        {"a release of the module after its shut-down",
         [this, &module] {
             module = GetNimbModule();
             hook();  // in case an earlier test of this process released the module already
         },
         [&module] {
             EXPECT_TRUE(module->release()) << "the kit shuts down all the same";
             return !isResolverHookActive();
         },
         [&module] {
             EXPECT_TRUE(module->release());
             return !isResolverHookActive();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.install();
        ASSERT_TRUE(isResolverHookActive());
        const Bytes patched = libcBytes();
        {
            test::SignalBlockingThread blocking;
            EXPECT_FALSE(c.remove());
            EXPECT_EQ(libcBytes(), patched) << "the patch stays whole";
            installResolverHook();
            EXPECT_EQ(libcBytes(), patched) << "an install keeps the patch that is in";
        }
        EXPECT_TRUE(c.later());
        EXPECT_EQ(libcBytes(), original_);
    }
}

// ---- A request through the hook: libcurl resolves the name with getaddrinfo, reaches the
// override address and checks the certificate against the name.

constexpr const char* kPrivateName = "hook.pellora.test";

bool runQuiet(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

bool writeFile(const std::string& path, const std::string& content) {
    std::ofstream file(path);
    file << content;
    return static_cast<bool>(file);
}

// Gives this process a mount namespace of its own in which each file named (under /etc) is
// replaced by another. Only while the process has one thread: a namespace made later would be
// the calling thread's alone.
bool usePrivateEtcFiles(const std::vector<std::pair<std::string, std::string>>& replaced) {
    const uid_t uid = geteuid();
    const gid_t gid = getegid();
    if (uid == 0) {
        if (unshare(CLONE_NEWNS) != 0) {
            return false;
        }
    } else {
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) {
            return false;
        }
        writeFile("/proc/self/setgroups", "deny");
        if (!writeFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
            !writeFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
            return false;
        }
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return false;
    }
    for (const auto& [file, replacement] : replaced) {
        if (mount(replacement.c_str(), file.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return false;
        }
    }
    return true;
}

bool usePrivateHostsFile(const std::string& hostsFile) {
    return usePrivateEtcFiles({{"/etc/hosts", hostsFile}});
}

bool isLocalhostName(const std::string& name) {
    const std::string lower = QString::fromStdString(name).toLower().toStdString();
    return lower == "localhost" ||
           (lower.size() > 10 && lower.compare(lower.size() - 10, 10, ".localhost") == 0);
}

// A name that resolves without any network and that libcurl hands to getaddrinfo (it answers
// "localhost" itself): one of a hosts file of the test's own, else one of the system's hosts
// file with an IPv4 address; empty when there is none.
std::string nameResolvedLocally(const QTemporaryDir& folder) {
    const std::string hostsFile = folder.filePath("hosts").toStdString();
    if (writeFile(hostsFile, std::string("127.0.0.1 localhost\n127.0.0.1 ") + kPrivateName + "\n") &&
        usePrivateHostsFile(hostsFile) && lookup(kPrivateName).address == "127.0.0.1") {
        return kPrivateName;
    }
    std::ifstream hosts("/etc/hosts");
    std::string line;
    while (std::getline(hosts, line)) {
        std::istringstream fields(line.substr(0, line.find('#')));
        std::string address;
        in_addr parsed{};
        if (!(fields >> address) || inet_pton(AF_INET, address.c_str(), &parsed) != 1 ||
            address == "127.0.0.2") {
            continue;
        }
        std::string name;
        while (fields >> name) {
            if (!isLocalhostName(name) && lookup(name.c_str()).address == address) {
                return name;
            }
        }
    }
    return std::string();
}

// A throw-away CA and a certificate it signed for one name, made with the openssl tool.
struct TestCertificates {
    std::string caFile;
    std::string certificateFile;
    std::string keyFile;
};

std::optional<TestCertificates> makeCertificates(const QTemporaryDir& folder, const std::string& name) {
    const std::string dir = folder.path().toStdString();
    const std::string ecKey = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    TestCertificates files{dir + "/ca.pem", dir + "/server.pem", dir + "/server.key"};
    if (!writeFile(dir + "/server.ext", "subjectAltName=DNS:" + name +
                                            "\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n")) {
        return std::nullopt;
    }
    const bool made =
        runQuiet(
            "openssl req -x509 " + ecKey + " -days 2 -subj '/CN=pellora hook test CA' -keyout '" + dir +
            "/ca.key' -out '" + files.caFile +
            "' -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign") &&
        runQuiet("openssl req " + ecKey + " -subj '/CN=" + name + "' -keyout '" + files.keyFile + "' -out '" +
                 dir + "/server.csr'") &&
        runQuiet("openssl x509 -req -days 2 -in '" + dir + "/server.csr' -CA '" + files.caFile +
                 "' -CAkey '" + dir + "/ca.key' -CAcreateserial -extfile '" + dir + "/server.ext' -out '" +
                 files.certificateFile + "'");
    return made ? std::optional<TestCertificates>(files) : std::nullopt;
}

// An HTTPS server listening on 127.0.0.2 only, for as long as the object lives.
class LoopbackTlsServer {
public:
    explicit LoopbackTlsServer(const TestCertificates& files)
        : server_(files.certificateFile.c_str(), files.keyFile.c_str()) {
        server_.Get("/", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("through the hook", "text/plain");
        });
        if (server_.is_valid()) {
            port_ = server_.bind_to_any_port("127.0.0.2");
        }
        if (port_ > 0) {
            thread_ = std::thread([this] { server_.listen_after_bind(); });
        }
    }
    ~LoopbackTlsServer() {
        server_.stop();
        if (thread_.joinable()) {
            thread_.join();
        }
    }
    int port() const { return port_; }

private:
    httplib::SSLServer server_;
    int port_ = -1;
    std::thread thread_;
};

struct Fetched {
    CURLcode code = CURLE_FAILED_INIT;
    std::string body;
    std::string primaryIp;
};

size_t appendBody(char* data, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(data, size * count);
    return size * count;
}

Fetched fetch(const std::string& url, const std::string& caFile) {
    Fetched fetched;
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        return fetched;
    }
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_DNS_CACHE_TIMEOUT, 0L);  // every request asks getaddrinfo
    curl_easy_setopt(curl.get(), CURLOPT_IPRESOLVE, CURL_IPRESOLVE_V4);
    curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &fetched.body);
    fetched.code = curl_easy_perform(curl.get());
    char* ip = nullptr;
    if (curl_easy_getinfo(curl.get(), CURLINFO_PRIMARY_IP, &ip) == CURLE_OK && ip) {
        fetched.primaryIp = ip;
    }
    return fetched;
}

TEST_F(ResolverHookTest, CurlReachesTheOverrideAddressAndChecksTheName) {
    const curl_version_info_data* version = curl_version_info(CURLVERSION_NOW);
    if (version->ares && *version->ares) {
        GTEST_SKIP() << "this libcurl resolves with c-ares, not getaddrinfo";
    }
    const std::string name = nameResolvedLocally(folder_);
    if (name.empty()) {
        GTEST_SKIP() << "no name resolves here without the network, and no private hosts file can be made";
    }
    const std::optional<TestCertificates> files = makeCertificates(folder_, name);
    ASSERT_TRUE(files) << "the openssl tool could not make the test certificates";
    LoopbackTlsServer server(*files);
    ASSERT_GT(server.port(), 0) << "no HTTPS server on 127.0.0.2";
    ASSERT_EQ(curl_global_init(CURL_GLOBAL_ALL), CURLE_OK);
    std::unique_ptr<void, void (*)(void*)> curlGlobal(reinterpret_cast<void*>(1),
                                                      [](void*) { curl_global_cleanup(); });
    const std::string url = "https://" + name + ":" + std::to_string(server.port()) + "/";

    hook();
    ASSERT_TRUE(isResolverHookActive());
    EXPECT_NE(fetch(url, files->caFile).code, CURLE_OK) << "without an override the name leads elsewhere";

    addResolverOverride(name, "127.0.0.2");
    const Fetched hooked = fetch(url, files->caFile);
    EXPECT_EQ(hooked.code, CURLE_OK) << curl_easy_strerror(hooked.code);
    EXPECT_EQ(hooked.body, "through the hook");
    EXPECT_EQ(hooked.primaryIp, "127.0.0.2");

    // The certificate check is real: the same server by its address fails it.
    const Fetched byAddress =
        fetch("https://127.0.0.2:" + std::to_string(server.port()) + "/", files->caFile);
    EXPECT_EQ(byAddress.code, CURLE_PEER_FAILED_VERIFICATION) << curl_easy_strerror(byAddress.code);

    removeResolverOverride(name);
    EXPECT_NE(fetch(url, files->caFile).code, CURLE_OK) << "without the override the name resolves as before";
    EXPECT_NE(lookup(name.c_str()).address, "127.0.0.2");
}

[[maybe_unused]] bool blockedIn(pid_t thread, long call) {
    const std::optional<test::BlockedSyscall> blocked = test::blockedSyscall(thread);
    return blocked && blocked->number == call;
}

// Looks kPrivateName up on a thread that stays inside getaddrinfo, opening the hosts file, which
// is a FIFO, until whileInside has run. The lookup then fails as it finds the file unreadable.
[[maybe_unused]] Answer lookupHeldInside(const std::string& fifo, const std::function<void()>& whileInside) {
    std::atomic<pid_t> thread{0};
    Answer answer;
    std::thread lookingUp([&] {
        thread = test::currentThreadId();
        answer = lookup(kPrivateName);
    });
    while (thread.load() == 0 || !blockedIn(thread, SYS_openat)) {
        std::this_thread::yield();
    }
    whileInside();
    close(open(fifo.c_str(), O_WRONLY | O_CLOEXEC));
    lookingUp.join();
    return answer;
}

// A lookup that is inside the detour when the library is unloaded would return into code that is
// gone: unloading waits for it.
TEST_F(ResolverHookTest, UnloadWaitsForALookupInsideTheDetour) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer runtime keeps unloaded libraries' allocations; see the plain build";
#else
    const std::string path = builtLibrary();
    if (path.empty()) {
        GTEST_SKIP() << "libpellora.so is not built beside the tests";
    }
    // The hosts file is a FIFO, and nothing but the hosts file is asked: never DNS.
    const std::string fifo = folder_.filePath("hosts").toStdString();
    const std::string nsswitch = folder_.filePath("nsswitch.conf").toStdString();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_TRUE(writeFile(nsswitch, "hosts: files\n"));
    if (!usePrivateEtcFiles({{"/etc/nsswitch.conf", nsswitch}, {"/etc/hosts", fifo}})) {
        GTEST_SKIP() << "no private hosts file can be made here";
    }
    const std::unique_ptr<void, void (*)(void*)> realFiles(reinterpret_cast<void*>(1), [](void*) {
        umount2("/etc/hosts", MNT_DETACH);
        umount2("/etc/nsswitch.conf", MNT_DETACH);
    });
    const Answer unhooked = lookupHeldInside(fifo, [] {});

    ScopedEnvironment deployment("PELLORA_DEPLOYMENT", deployment_->path());
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    auto getModule = reinterpret_cast<INimbModule* (*)()>(dlsym(handle, "GetNimbModule"));
    ASSERT_NE(getModule, nullptr);
    ASSERT_NE(getModule(), nullptr);
    ASSERT_EQ(target_[0], 0xE9) << "the library's start-up patched getaddrinfo";

    std::thread unloading;
    std::atomic<pid_t> unloadThread{0};
    std::atomic<bool> unloaded{false};
    const Answer hooked = lookupHeldInside(fifo, [&] {
        unloading = std::thread([&] {
            unloadThread = test::currentThreadId();
            EXPECT_EQ(dlclose(handle), 0);
            unloaded = true;
        });
        // The patch comes out first; then unloading either waits for the lookup, looking again
        // every few moments (a futex wait with a time-out), or wrongly completes.
        const auto waitingForTheLookup = [&] {
            const std::optional<test::BlockedSyscall> call = test::blockedSyscall(unloadThread);
            return call && call->number == SYS_futex && call->arguments[1] == FUTEX_WAIT_PRIVATE &&
                   call->arguments[3] != 0;
        };
        while (!unloaded &&
               !(libcBytes() == original_ && unloadThread.load() != 0 && waitingForTheLookup())) {
            std::this_thread::yield();
        }
        EXPECT_FALSE(unloaded) << "the library went while a lookup was inside its detour";
    });
    unloading.join();
    EXPECT_TRUE(unloaded);
    EXPECT_EQ(hooked.status, unhooked.status) << "the lookup returned what getaddrinfo answered";
    EXPECT_EQ(libcBytes(), original_);
#endif
}

}  // namespace
}  // namespace pellora
